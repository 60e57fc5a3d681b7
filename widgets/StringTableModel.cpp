// SPDX-License-Identifier: GPL-3.0-or-later
#include "StringTableModel.h"

#include "ReviewStates.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QStyle>
#include <algorithm>
#include <new>
#include <numeric>
#include <utility>

#include "ByteText.h"
#include "GameTextPreview.h"
#include "ReviewStates.h"
#include "Search.h"

namespace {

// A text of exactly kDisplayedBytes is shown whole; a longer one is cut there and ends in an
// ellipsis, so a huge Value costs a cell no more than this bound.
QString DisplayedText(std::string_view text) {
    if (text.size() <= StringTableModel::kDisplayedBytes) return widgets::BytesToText(text);
    return widgets::BytesToText(text.substr(0, StringTableModel::kDisplayedBytes)) + QChar(0x2026);
}

}  // namespace

// The document announces a change of rows before and after making it, and the paired slots turn
// this into the begin and end calls that Qt demands around a change. What rowCount and the row
// mapping report must change between the two.
StringTableModel::StringTableModel(TableDocument& document, QObject* parent)
    : QAbstractTableModel(parent), document_(document), table_(document.Table()) {
    connect(&document, &TableDocument::tableAboutToReset, this, &StringTableModel::TableAboutToReset);
    connect(&document, &TableDocument::tableReset, this, &StringTableModel::TableReset);
    connect(&document, &TableDocument::rowAboutToBeInserted, this, &StringTableModel::RowAboutToBeInserted);
    connect(&document, &TableDocument::rowInserted, this, &StringTableModel::RowInserted);
    connect(&document, &TableDocument::rowAboutToBeRemoved, this, &StringTableModel::RowAboutToBeRemoved);
    connect(&document, &TableDocument::rowRemoved, this, &StringTableModel::RowRemoved);
    connect(&document, &TableDocument::textChanged, this, &StringTableModel::RowChanged);
    // The state column needs both a project and a reference. SetReference takes the column away
    // without restoring it, so after a new reference it takes another call of ShowStates, such as
    // this one, to bring it back.
    connect(&document, &TableDocument::projectChanged, this,
            [this] { ShowStates(document_.Project() != nullptr && reference_ != nullptr); });
    // A row approved or not any more may leave or join the rows the filter shows.
    connect(&document, &TableDocument::reviewChanged, this,
            [this](int tableRow) { FollowRow(tableRow, 0, columnCount() - 1); });
    headings_[kStateColumn] = tr("State");
}

// Call it with true only while a reference is set, since columnCount counts this column only
// beside the reference's. The early return keeps views from hearing of a column added or removed
// twice.
void StringTableModel::ShowStates(bool shown) {
    if (shown == statesShown_) return;
    if (shown) {
        beginInsertColumns({}, kStateColumn, kStateColumn);
        statesShown_ = true;
        endInsertColumns();
    } else {
        beginRemoveColumns({}, kStateColumn, kStateColumn);
        statesShown_ = false;
        endRemoveColumns();
    }
}

StringTableModel::~StringTableModel() = default;

// A heading for a column that is not there at the moment is dropped, not kept for later.
void StringTableModel::SetHeading(int column, const QString& heading) {
    if (column < 0 || column >= columnCount()) return;
    headings_[static_cast<std::size_t>(column)] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void StringTableModel::SetCheckBoxes(bool shown) {
    if (checkBoxes_ == shown) return;
    checkBoxes_ = shown;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

// The new row is stored before either row is refreshed, because data() compares with hoveredRow_
// when the view asks for the font again. A row of -1 stands for none, and RefreshRow ignores it.
void StringTableModel::SetHoveredRow(int row) {
    if (row == hoveredRow_) return;
    const int previous = hoveredRow_;
    hoveredRow_ = row;
    RefreshRow(previous);
    RefreshRow(row);
}

void StringTableModel::RefreshRow(int row) {
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void StringTableModel::ShownTextsChanged() {
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// From "ab" to "cab" only the rows shown are searched, as whatever contains "cab" contains "ab"
// too. Back from "cab" to "ab" the whole table is searched.
void StringTableModel::SetFilter(const std::string& text) {
    if (text == filterText_) return;
    // A longer text only narrows the rows shown, whose texts alone are read again.
    const bool narrows = filtered_ && murvo::ContainsNoCase(filterText_, text);
    // FilterAnew reads the new text from filterText_, so it is set first. Should memory run out,
    // moving the old text back needs none, and the text again matches the rows still shown; the
    // caller gets the exception.
    std::string previous = std::exchange(filterText_, text);
    try {
        FilterAnew(narrows);
    } catch (const std::bad_alloc&) {
        filterText_ = std::move(previous);
        throw;
    }
}

void StringTableModel::SetStateFilter(bool untranslatedOnly, bool problemsOnly, bool notApprovedOnly) {
    if (untranslatedOnly == untranslatedOnly_ && problemsOnly == problemsOnly_ && notApprovedOnly == notApprovedOnly_)
        return;
    // As with the text, the old flags are kept to be put back on failure. The search starts from
    // the whole table, since a flag switched off may bring rows back.
    const bool wasUntranslatedOnly = std::exchange(untranslatedOnly_, untranslatedOnly);
    const bool wasProblemsOnly = std::exchange(problemsOnly_, problemsOnly);
    const bool wasNotApprovedOnly = std::exchange(notApprovedOnly_, notApprovedOnly);
    try {
        FilterAnew(false);
    } catch (const std::bad_alloc&) {
        untranslatedOnly_ = wasUntranslatedOnly;
        problemsOnly_ = wasProblemsOnly;
        notApprovedOnly_ = wasNotApprovedOnly;
        throw;
    }
}

// With neither a text nor a state to filter by, the list is unfiltered: shown_ is left empty and
// model rows are table rows.
void StringTableModel::FilterAnew(bool narrows) {
    // The rows are found before the list hears of a change, so that a failure leaves it as it was.
    const bool filtered = !filterText_.empty() || FiltersByState();
    std::vector<int> shown;
    if (filtered) shown = RowsPassing(narrows && filtered_ ? &shown_ : nullptr);
    beginResetModel();
    // The hovered row was a position in the old list, which may now hold another entry.
    hoveredRow_ = -1;
    filtered_ = filtered;
    shown_ = std::move(shown);
    endResetModel();
    emit CountsChanged();
}

// Starts from the rows that match the text, or from the given or all rows when there is no text,
// and then sieves them by state. The result has to be in ascending order, as ShownPosition does a
// binary search on it.
std::vector<int> StringTableModel::RowsPassing(const std::vector<int>* narrowed) const {
    std::vector<int> rows;
    if (!filterText_.empty()) {
        rows = narrowed ? murvo::FilterRows(table_, filterText_, *narrowed) : murvo::FilterRows(table_, filterText_);
    } else if (narrowed) {
        rows = *narrowed;
    } else {
        rows.resize(static_cast<std::size_t>(table_.GetItemCount()));
        std::iota(rows.begin(), rows.end(), 0);
    }
    // The states come second, so they are looked up only for rows whose text has passed.
    if (FiltersByState())
        rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int row) { return !PassesStateFilter(row); }),
                   rows.end());
    return rows;
}

void StringTableModel::SetReference(murvo::exchange::ReferenceTable* reference, const QString& heading) {
    if (reference == reference_) return;
    // Noted before the flags are cleared below: when the reference goes, its state filter goes
    // too, and the rows that filter hid must come back.
    const bool filteredByState = FiltersByState();
    // The state column stands right of the reference's and goes first.
    ShowStates(false);
    // The old reference's column is removed before a new one is inserted, so a swap reaches the
    // views as two complete changes. reference_ changes inside each pair because columnCount
    // depends on it.
    if (reference_) {
        beginRemoveColumns({}, kReferenceColumn, kReferenceColumn);
        reference_ = nullptr;
        endRemoveColumns();
    }
    if (reference) {
        headings_[kReferenceColumn] = heading;
        beginInsertColumns({}, kReferenceColumn, kReferenceColumn);
        reference_ = reference;
        endInsertColumns();
    } else {
        // PassesStateFilter dereferences reference_ for the first two flags, so none may stay set
        // without a reference.
        untranslatedOnly_ = false;
        problemsOnly_ = false;
        notApprovedOnly_ = false;
    }
    // The rows the states let through are another reference's.
    if (filteredByState) FilterAnew(false);
    emit TranslationChanged();
}

// With shown_ holding 2, 5 and 9, model row 1 is table row 5 and model row 3 gives -1. Unfiltered,
// the row comes back unchecked.
int StringTableModel::TableRow(int row) const {
    if (!filtered_) return row;
    return row >= 0 && row < static_cast<int>(shown_.size()) ? shown_[static_cast<std::size_t>(row)] : -1;
}

// The reverse of TableRow. With shown_ holding 2, 5 and 9, table row 5 gives 1; for row 6 the
// search stops at position 2, which holds 9, so the row is hidden and the answer is -1.
int StringTableModel::ModelRow(int tableRow) const {
    if (tableRow < 0 || tableRow >= table_.GetItemCount()) return -1;
    if (!filtered_) return tableRow;
    const int position = ShownPosition(tableRow);
    return position < static_cast<int>(shown_.size()) && shown_[static_cast<std::size_t>(position)] == tableRow
               ? position
               : -1;
}

// Judges a single row as RowsPassing judges them all. The two must agree, or an edited row would
// stay or go differently than when the filter is run anew.
bool StringTableModel::PassesFilter(int tableRow) const {
    const bool textPasses =
        murvo::ContainsNoCase(filterText_, table_.PeekItemText(tableRow, murvo::StringTable::kIdColumn)) ||
        murvo::ContainsNoCase(filterText_, table_.PeekItemText(tableRow, murvo::StringTable::kValueColumn));
    return textPasses && PassesStateFilter(tableRow);
}

// The flags that are set must all hold. A row without a review state differs from approved and so
// passes notApprovedOnly_.
bool StringTableModel::PassesStateFilter(int tableRow) const {
    if (!FiltersByState()) return true;
    return (!untranslatedOnly_ || !reference_->IsRowTranslated(tableRow)) &&
           (!problemsOnly_ || reference_->HasProblems(tableRow)) &&
           (!notApprovedOnly_ || document_.ReviewStateOf(tableRow) != murvo::exchange::ReviewState::kApproved);
}

// The first position whose table row is not below `tableRow`, which is also where that row would
// be inserted. In 2, 5 and 9, row 6 gives 2 and row 10 gives 3, the size.
int StringTableModel::ShownPosition(int tableRow) const {
    return static_cast<int>(std::lower_bound(shown_.begin(), shown_.end(), tableRow) - shown_.begin());
}

// shown_ holds table row numbers, so a row inserted or removed in the table moves the numbers of
// those behind it, even when the row itself is hidden.
void StringTableModel::ShiftShownRows(int position, int by) {
    for (auto row = shown_.begin() + position; row != shown_.end(); ++row) *row += by;
}

// A valid parent is a cell, and cells of a flat table have no children.
int StringTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return filtered_ ? static_cast<int>(shown_.size()) : table_.GetItemCount();
}

int StringTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return reference_ ? (statesShown_ ? 4 : 3) : 2;
}

// A negative `pair` means that the reference has no such row. The cell then gives no text at all,
// its icon is a question instead of a warning, and its background is tinted.
QVariant StringTableModel::ReferenceData(int tableRow, int role) const {
    const int pair = reference_->ReferenceRowOf(tableRow);
    const std::string_view source = reference_->ValueOf(pair);
    switch (role) {
    case Qt::DisplayRole: return pair < 0 ? QVariant() : QVariant(DisplayedText(source));
    case Qt::ToolTipRole: {
        // The row's problems, then the source as the game shows it.
        QString tip;
        // The tip is rich text, so each problem is escaped. The first opens a paragraph and the
        // others follow it after line breaks.
        const std::vector<std::string> problems = reference_->ProblemsOf(table_, tableRow);
        for (const std::string& problem : problems)
            tip += (tip.isEmpty() ? "<p>" : "<br>") + widgets::BytesToText(problem).toHtmlEscaped();
        if (!tip.isEmpty()) tip += "</p>";
        if (!source.empty()) tip += widgets::GameTextHtml(source, kDisplayedBytes, widgets::LongWords::Broken);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case Qt::DecorationRole:
        if (!reference_->HasProblems(tableRow)) return {};
        return QApplication::style()->standardIcon(pair < 0 ? QStyle::SP_MessageBoxQuestion
                                                            : QStyle::SP_MessageBoxWarning);
    case Qt::BackgroundRole:
        // A row the reference lacks is marked across its reference cell.
        if (pair < 0) return QBrush(QColor(255, 179, 0, 64));
        return {};
    default: return {};
    }
}

QVariant StringTableModel::StateData(int tableRow, int role) const {
    const std::optional<murvo::exchange::ReviewState> state = document_.ReviewStateOf(tableRow);
    // A row without a review state has an empty cell in every role.
    if (!state) return {};
    switch (role) {
    case Qt::DisplayRole: return tr(murvo::project::ReviewStateName(*state));
    case Qt::ToolTipRole: {
        const std::string& note = document_.NoteOf(tableRow);
        // The note is read as UTF-8, unlike the table's texts, which go through BytesToText.
        return note.empty() ? QVariant() : QVariant(QString::fromStdString(note));
    }
    case Qt::DecorationRole: {
        QStyle* style = QApplication::style();
        switch (*state) {
        case murvo::exchange::ReviewState::kApproved: return style->standardIcon(QStyle::SP_DialogApplyButton);
        case murvo::exchange::ReviewState::kNeedsReview: return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case murvo::exchange::ReviewState::kDraft: return style->standardIcon(QStyle::SP_FileDialogDetailedView);
        case murvo::exchange::ReviewState::kUntranslated: return {};
        }
        return {};
    }
    default: return {};
    }
}

QVariant StringTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The state and reference columns are answered first, since table_ has no such columns and the
    // code below passes the column on to it.
    if (index.column() == kStateColumn) return StateData(TableRow(index.row()), role);
    if (index.column() == kReferenceColumn) {
        if (reference_ == nullptr) return {};
        // The reference cell borrows the font of the row's first cell, so the underline of a
        // hovered row runs on across it.
        if (role == Qt::FontRole) return data(index.siblingAtColumn(0), role);
        return ReferenceData(TableRow(index.row()), role);
    }
    switch (role) {
    case Qt::DisplayRole: return DisplayedText(table_.PeekItemText(TableRow(index.row()), index.column()));
    case Qt::ToolTipRole:
        // A Value's tip shows it as the game does, within the same bound as the cell; a tip
        // wraps only between words, so long words are broken for it.
        if (index.column() == murvo::StringTable::kValueColumn) {
            const std::string_view value = table_.PeekItemText(TableRow(index.row()), index.column());
            if (!value.empty()) return widgets::GameTextHtml(value, kDisplayedBytes, widgets::LongWords::Broken);
        }
        return {};
    case Qt::CheckStateRole:
        if (checkBoxes_ && index.column() == murvo::StringTable::kIdColumn)
            return table_.GetCheck(TableRow(index.row())) == 1 ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::FontRole:
        if (index.row() == hoveredRow_) {
            // Only the underline is set; the view's own font gives the rest.
            QFont underlined;
            underlined.setUnderline(true);
            return underlined;
        }
        return {};
    default: return {};
    }
}

// Only the tick of the ID column can be set. It goes to the document under the table's row number,
// and the document's answer is returned.
bool StringTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != murvo::StringTable::kIdColumn) return false;
    return document_.SetCheck(TableRow(index.row()), value.toInt() == Qt::Checked);
}

Qt::ItemFlags StringTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkBoxes_ && index.column() == murvo::StringTable::kIdColumn) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

// headings_ also has places for columns not shown at present, so the section is checked against
// the current column count.
QVariant StringTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return headings_[static_cast<std::size_t>(section)];
}

void StringTableModel::TableAboutToReset() {
    hoveredRow_ = -1;
    beginResetModel();
}

void StringTableModel::TableReset() {
    // The old row numbers mean nothing in the new table, so the filter runs over all of it, before
    // endResetModel lets the views read rows again.
    if (filtered_) shown_ = RowsPassing(nullptr);
    endResetModel();
    emit CountsChanged();
    if (reference_) emit TranslationChanged();
}

// Under a filter nothing is announced yet: whether and where the row shows can be told only once
// its text is in the table.
void StringTableModel::RowAboutToBeInserted(int row) {
    if (!filtered_) beginInsertRows({}, row, row);
}

void StringTableModel::RowInserted(int row) {
    // The document's reference has followed the row, so that the filter sees the row's state.
    const std::vector<int> others = document_.RowsRepaired();
    if (!filtered_) {
        endInsertRows();
    } else {
        // The place is found before the numbers move. With 2, 5 and 9 shown and a row inserted at
        // 5, the position is 1 and the numbers become 2, 6 and 10; if the new row passes, 5 goes
        // in at position 1.
        const int position = ShownPosition(row);
        ShiftShownRows(position, 1);
        if (PassesFilter(row)) {
            beginInsertRows({}, position, position);
            shown_.insert(shown_.begin() + position, row);
            endInsertRows();
        }
    }
    // The other rows are followed only now that shown_ matches the table again. The new row is
    // left out, as it has just been placed.
    FollowRows(others, row);
    emit CountsChanged();
    if (reference_) emit TranslationChanged();
}

// The model row is looked up while the table still has the row and is kept in removing_ for
// RowRemoved; -1 means the filter hides it, so views need not hear of its removal.
void StringTableModel::RowAboutToBeRemoved(int row) {
    removing_ = filtered_ ? ModelRow(row) : row;
    if (removing_ == -1) return;
    if (removing_ == hoveredRow_) hoveredRow_ = -1;
    beginRemoveRows({}, removing_, removing_);
}

void StringTableModel::RowRemoved(int row) {
    const std::vector<int> others = document_.RowsRepaired();
    // With 2, 5 and 9 shown, removing row 5 leaves 2 and 9 and then 2 and 8. Removing the hidden
    // row 6 erases nothing and gives 2, 5 and 8.
    if (filtered_) {
        if (removing_ != -1) shown_.erase(shown_.begin() + removing_);
        ShiftShownRows(ShownPosition(row), -1);
    }
    if (removing_ != -1) endRemoveRows();
    removing_ = -1;
    FollowRows(others, -1);
    emit CountsChanged();
    if (reference_) emit TranslationChanged();
}

// Without a reference only the changed cell is refreshed. With one, an edit can alter the row's
// other columns and the further rows the document names, so they are all followed.
void StringTableModel::RowChanged(int row, int column) {
    if (!reference_) {
        FollowRow(row, column, column);
        return;
    }
    const std::vector<int> others = document_.RowsRepaired();
    FollowRow(row, 0, columnCount() - 1);
    FollowRows(others, row);
    emit TranslationChanged();
}

void StringTableModel::FollowRows(const std::vector<int>& rows, int except) {
    for (const int row : rows)
        if (row != except) FollowRow(row, 0, columnCount() - 1);
}

// Brings the list in line with one table row after its text or state changed. A row that stays
// shown is refreshed, one that stays hidden is ignored, and one that crosses over is inserted or
// removed, which alone changes the counts.
void StringTableModel::FollowRow(int row, int first, int last) {
    const int shownAt = ModelRow(row);
    const bool passes = !filtered_ || PassesFilter(row);
    if (shownAt != -1 && passes) {
        emit dataChanged(index(shownAt, first), index(shownAt, last));
        return;
    }
    // Unfiltered, this is reached only for a row outside the table, for which there is nothing to
    // do.
    if (!filtered_ || (shownAt == -1 && !passes)) return;
    // A changed text or state moved the row into or out of the filter.
    if (passes) {
        // Inserting at this position keeps shown_ in ascending order, on which the binary search
        // relies.
        const int position = ShownPosition(row);
        beginInsertRows({}, position, position);
        shown_.insert(shown_.begin() + position, row);
        endInsertRows();
    } else {
        if (shownAt == hoveredRow_) hoveredRow_ = -1;
        beginRemoveRows({}, shownAt, shownAt);
        shown_.erase(shown_.begin() + shownAt);
        endRemoveRows();
    }
    emit CountsChanged();
}
