// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The list control: the document's rows drawn by a QTableView, with the list control's
// operation names for reading them and for the view's selection. The rows and the selection
// mark belong to the document, which outlasts the window; changes go through the document,
// which the view follows. A filter narrows the rows the view shows; every operation still
// takes and gives rows of the table, and the view maps them to its own.
#include <QObject>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FilterBar.h"
#include "StringTable.h"
#include "TableDocument.h"
#include "WinTypes.h"

class QTableView;
class StringTableModel;

class CListCtrl : public QObject, public widgets::FilteredList {
    Q_OBJECT
public:
    // `document` must outlive the list.
    explicit CListCtrl(TableDocument& document);
    ~CListCtrl() override;

    const murvo::StringTable& Table() const { return document_.Table(); }

    int InsertColumn(int column, const char* heading, int width);
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const { return extendedStyle_; }

    std::string GetItemText(int item, int subItem) const;
    int GetCheck(int item) const;
    int GetSelectionMark() const;
    int SetSelectionMark(int item);
    // Selects and focuses one row in the view (the list allows one selected row).
    BOOL SetItemState(int item);
    BOOL EnsureVisible(int item);
    void SetFocus() override;
    int GetItemCount() const override;
    std::size_t CountCheckedItems(std::size_t limit) const { return Table().CountCheckedItems(limit); }

    // Shows only the rows whose ID or Value contains `text` (A to Z folded); an empty text
    // shows every row. The row selected in the view stays selected when it is still shown.
    void SetFilter(const std::string& text) override;
    const std::string& FilterText() const;
    // While a reference is shown: only the rows not counted as translated, only the rows with
    // problems, or both, within the text filter. The selected row stays as SetFilter keeps it.
    void SetStateFilter(bool untranslatedOnly, bool problemsOnly, bool notApprovedOnly) override;
    // Shows `reference`'s texts in a third column headed `heading`, the Value and the Reference
    // column sharing the view's width beside the ID; null takes the column away and gives the
    // Value column its width from before. The reference must outlive the list or be taken
    // away first.
    void ShowReference(murvo::exchange::ReferenceTable* reference, const char* heading);
    // The table rows the view shows, ascending, while a filter is set; nullptr without one.
    const std::vector<int>* FilteredRows() const;
    // How many rows the view shows.
    int GetShownCount() const override;

    // Binds a window's view (DDX_Control); a click then sets the selection mark and runs
    // `onClick`, which the window gives.
    void Attach(QTableView* view, std::function<void()> onClick);
    void Detach();
    QTableView* View() const { return view_; }
    StringTableModel* Model() const override { return model_.get(); }

private:
    // A click or a keyboard move onto the view's row `viewRow`.
    void OnViewClicked(int viewRow);
    // Runs `change` on the model, keeping the row selected in the view when it is still shown.
    void KeepingSelection(const std::function<void()>& change);
    // Selects the view's row of table row `item` (nothing when the filter hides it).
    void SelectInView(int item);
    // The look every bound view has: one selected row, fixed row heights, the column widths.
    void SetUpView(QTableView* view);
    // Applies the extended styles to the bound view.
    void ConfigureView();
    // Drops the pointers to the bound view and its helpers, which are gone or going.
    void ForgetView();

    TableDocument& document_;
    std::unique_ptr<StringTableModel> model_;
    QTableView* view_ = nullptr;
    std::function<void()> onClick_;
    DWORD extendedStyle_ = 0;
    std::array<int, 3> widths_ = {150, 315, 315};
    // The Value column's width before a reference column came beside it.
    int valueWidthAlone_ = 315;
    std::vector<QMetaObject::Connection> connections_;
    QObject* hoverEnd_ = nullptr;
    QObject* keyPressWatch_ = nullptr;
    QObject* columnsFollow_ = nullptr;
    bool handlingKeyPress_ = false;
};
