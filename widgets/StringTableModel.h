// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The string table as a Qt model: column 0 the ID with the row's check box, column 1 the
// Value, whose tooltip shows it as the game does. It follows the document's signals of each
// change to the rows; a batch arrives as one reset. With a filter set it shows only the rows whose ID or
// Value contains the filter's text: its rows are then a list of the table's rows, kept right
// as the table changes. While a reference table is shown, column 2 holds each row's source
// text with an icon for its problems (the document's reference, which the document pairs with
// every change before the model hears of it), and the filter may also keep only untranslated
// rows or rows with problems.
#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "StringTable.h"
// The reference column reads the reference table that the document holds.
#include "TableDocument.h"

class StringTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // A cell shows at most this many bytes of its text, then "…": the view elides to the
    // column's width anyway, and shaping a megabyte on every repaint of its row would stall the
    // list. Everything else reads the whole text from the table.
    static constexpr std::size_t kDisplayedBytes = 1024;

    // `document` must outlive the model.
    explicit StringTableModel(TableDocument& document, QObject* parent = nullptr);
    ~StringTableModel() override;

    void SetHeading(int column, const QString& heading);
    void SetCheckBoxes(bool shown);
    // The row under the pointer is drawn underlined; -1 for none.
    void SetHoveredRow(int row);
    int HoveredRow() const { return hoveredRow_; }
    // The texts show otherwise (another code page) though the table is the same: every cell is
    // drawn anew.
    void ShownTextsChanged();

    static constexpr int kReferenceColumn = 2;
    // While a project is open over the reference: each row's review state, as an icon and a
    // word, with its note as the tooltip.
    static constexpr int kStateColumn = 3;
    // Shows `reference`'s texts in a third column headed `heading`: the document's reference,
    // which it pairs with the table. Null takes the column away and ends the filter by
    // translation state. The reference must outlive the model or be taken away first.
    void SetReference(murvo::exchange::ReferenceTable* reference, const QString& heading);
    const murvo::exchange::ReferenceTable* Reference() const { return reference_; }

    // Shows only the rows whose ID or Value contains `text`, A to Z folded; an empty text shows
    // every row. A text that holds the one before only narrows the rows shown before.
    void SetFilter(const std::string& text);
    const std::string& FilterText() const { return filterText_; }
    // While a reference is shown: keeps only the rows not counted as translated, and only the
    // rows with problems, besides the text filter.
    // While a project is open, also only the rows that are not approved.
    void SetStateFilter(bool untranslatedOnly, bool problemsOnly, bool notApprovedOnly);
    // The table rows shown, ascending, while a filter is set; nullptr while every row is shown.
    const std::vector<int>* FilteredRows() const { return filtered_ ? &shown_ : nullptr; }
    // The table row that a row of the model shows, and the model's row of a table row (-1
    // for a row the filter hides or that does not exist).
    int TableRow(int row) const;
    int ModelRow(int tableRow) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The rows shown or the table's rows became more or fewer.
    void CountsChanged();
    // The reference's counts of translated rows or rows with problems may have changed.
    void TranslationChanged();

private:
    void TableAboutToReset();
    void TableReset();
    void RowAboutToBeInserted(int row);
    void RowInserted(int row);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);
    void RowChanged(int row, int column);
    void RefreshRow(int row);
    bool PassesFilter(int tableRow) const;
    bool PassesStateFilter(int tableRow) const;
    bool FiltersByState() const {
        return reference_ != nullptr && (untranslatedOnly_ || problemsOnly_ || notApprovedOnly_);
    }
    // Every table row that passes the filter, the text's part narrowing `narrowed` when given.
    std::vector<int> RowsPassing(const std::vector<int>* narrowed) const;
    // Shows the rows passing the filter now, in one reset.
    void FilterAnew(bool narrows);
    // A table row whose texts or state changed in columns `first` to `last`: drawn again, and
    // taken into or out of the rows shown when the filter now says otherwise.
    void FollowRow(int row, int first, int last);
    // Rows whose pairing or state the reference says changed, other than `except`.
    void FollowRows(const std::vector<int>& rows, int except);
    QVariant ReferenceData(int tableRow, int role) const;
    QVariant StateData(int tableRow, int role) const;
    // Shows or takes away the state column, as the document's project is open or not.
    void ShowStates(bool shown);
    // The position in shown_ of the first shown table row at or after `tableRow`.
    int ShownPosition(int tableRow) const;
    // Table rows from `position` of shown_ on moved by `by` (an insertion or a removal).
    void ShiftShownRows(int position, int by);

    TableDocument& document_;
    const murvo::StringTable& table_;
    std::array<QString, 4> headings_;
    bool statesShown_ = false;
    murvo::exchange::ReferenceTable* reference_ = nullptr;
    bool untranslatedOnly_ = false;
    bool problemsOnly_ = false;
    bool notApprovedOnly_ = false;
    bool checkBoxes_ = false;
    int hoveredRow_ = -1;
    bool filtered_ = false;
    std::string filterText_;
    std::vector<int> shown_;
    // The model's row of the table row that is being removed, or -1.
    int removing_ = -1;
};
