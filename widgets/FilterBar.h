// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The filter bar: a box whose text narrows a list to the entries whose ID or Value contains it,
// and how many entries are shown of all. It sits between a window's menu bar and its client
// area, hidden until opened. Opening it grows the window by the bar's height and closing it
// gives that height back, so the client area and its controls keep their size and places.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "StringTableModel.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace widgets {

// Shows or hides a strip of a window's column (a bar above the client area, a line below it);
// a window that is not maximised grows or shrinks by the strip's height, so that the client
// area and its controls keep their size and places.
void SetStripShown(QWidget* strip, bool shown);

// What the bar narrows: a list showing some of a table's rows through its model.
class FilteredList {
public:
    virtual ~FilteredList() = default;
    virtual void SetFilter(const std::string& text) = 0;
    virtual void SetStateFilter(bool untranslatedOnly, bool problemsOnly, bool notApprovedOnly) = 0;
    virtual void SetFocus() = 0;
    virtual int GetShownCount() const = 0;
    virtual int GetItemCount() const = 0;
    virtual StringTableModel* Model() const = 0;
};

class FilterBar final : public QWidget {
    Q_OBJECT
public:
    // Tells the user `message`, an error or a warning, as the window tells them.
    using Tell = std::function<void(const std::string& message, bool error)>;
    // A hidden bar over `list`, put above the client area of `window`; `list` outlives it or
    // takes its model with it.
    FilterBar(FilteredList& list, QWidget& window, Tell tell);
    // The list shows every entry again, whatever their text or state.
    ~FilterBar() override;

    // Shows the bar, with the focus in its box and the box's text selected.
    void Open();
    // Empties the box, so that every entry shows, and hides the bar, giving its height back.
    void Dismiss();
    // Dismiss, and the list takes the focus.
    void Close();

    QLineEdit* Box() const { return box_; }
    // "Untranslated only" and "With problems only", shown while a reference table is.
    void SetStateBoxesShown(bool shown);
    QCheckBox* UntranslatedBox() const { return untranslated_; }
    QCheckBox* ProblemsBox() const { return problems_; }
    // "Not yet approved only", shown while a translation project is open.
    void SetReviewBoxShown(bool shown);
    QCheckBox* NotApprovedBox() const { return notApproved_; }
    // "N of M": the entries shown, of the table's.
    QString CountText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyFilter();
    void ApplyStateFilter();
    // Runs `filter`; when it finds no memory, the list keeps its rows and the user is told.
    void KeepingRowsWithoutMemory(const std::function<void()>& filter);
    void ShowCounts();

    // True while the list is there: its model goes with it.
    bool HasList() const { return !model_.isNull(); }

    FilteredList* list_;
    QPointer<StringTableModel> model_;
    Tell tell_;
    QLineEdit* box_;
    QCheckBox* untranslated_;
    QCheckBox* problems_;
    QCheckBox* notApproved_;
    QLabel* counts_;
};

}  // namespace widgets
