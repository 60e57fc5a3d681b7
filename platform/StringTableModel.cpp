/*
 * Presents a string table to Qt's item views without copying its rows: reads go straight to the
 * table, and only the headings, the check box switch and the hovered row are kept here. A tick
 * made in the view passes through setData() into the table, while changes to the table come back
 * through the listener calls, which become Qt's begin and end notices. Those calls must enclose
 * each change in pairs, or the views lose track of the rows. The table must outlive the model,
 * whose destructor still calls it.
 */
#include "StringTableModel.h"

#include <QFont>

#include "ByteText.h"
#include "GameTextPreview.h"

namespace {

// The text is cut before it is converted, so a long one costs no more than the bound: 1024 bytes
// show whole, 1025 show the first 1024 and the ellipsis.
QString DisplayedText(std::string_view text) {
    if (text.size() <= StringTableModel::kDisplayedBytes) return platform::BytesToText(text);
    return platform::BytesToText(text.substr(0, StringTableModel::kDisplayedBytes)) + QChar(0x2026);
}

}  // namespace

StringTableModel::StringTableModel(murvo::StringTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
    table_.SetListener(this);
}

// Without this the table would go on calling a destroyed model.
StringTableModel::~StringTableModel() { table_.SetListener(nullptr); }

void StringTableModel::SetHeading(int column, const QString& heading) {
    if (column < 0 || column >= columnCount()) return;
    headings_[static_cast<std::size_t>(column)] = heading;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void StringTableModel::SetCheckBoxes(bool shown) {
    if (checkBoxes_ == shown) return;
    checkBoxes_ = shown;
    // Only column 0 carries boxes, so only its check state is announced. An empty table is left
    // out because row -1 has no valid index.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

void StringTableModel::SetHoveredRow(int row) {
    if (row == hoveredRow_) return;
    const int previous = hoveredRow_;
    // The new row is stored before either refresh, since data() compares against it when the view
    // asks again for the font. A row of -1 falls to the range check in RefreshRow().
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

// Qt asks for children through `parent`; a table's cells have none, so a valid parent gives 0 here
// and in columnCount().
int StringTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : table_.GetItemCount(); }

int StringTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant StringTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
    case Qt::DisplayRole: return DisplayedText(table_.PeekItemText(index.row(), index.column()));
    case Qt::ToolTipRole:
        // A Value's tip shows it as the game does, within the same bound as the cell; a tip
        // wraps only between words, so long words are broken for it.
        if (index.column() == murvo::StringTable::kValueColumn) {
            const std::string_view value = table_.PeekItemText(index.row(), index.column());
            if (!value.empty()) return platform::GameTextHtml(value, kDisplayedBytes, platform::LongWords::Broken);
        }
        return {};
    case Qt::CheckStateRole:
        if (checkBoxes_ && index.column() == murvo::StringTable::kIdColumn)
            return table_.GetCheck(index.row()) == 1 ? Qt::Checked : Qt::Unchecked;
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

bool StringTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != murvo::StringTable::kIdColumn) return false;
    // No dataChanged is sent from here: the view learns of the new tick when the table calls
    // RowChanged().
    return table_.SetCheck(index.row(), value.toInt() == Qt::Checked);
}

Qt::ItemFlags StringTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (checkBoxes_ && index.column() == murvo::StringTable::kIdColumn) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant StringTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return headings_[static_cast<std::size_t>(section)];
}

void StringTableModel::TableAboutToReset() {
    // Row numbers mean nothing across a reset, so the underline is dropped before the views read
    // the new rows.
    hoveredRow_ = -1;
    beginResetModel();
}
void StringTableModel::TableReset() { endResetModel(); }
void StringTableModel::RowAboutToBeInserted(int row) { beginInsertRows({}, row, row); }
void StringTableModel::RowInserted(int) { endInsertRows(); }
void StringTableModel::RowAboutToBeRemoved(int row) {
    // Otherwise the row that moves up into this place would take over the underline.
    if (row == hoveredRow_) hoveredRow_ = -1;
    beginRemoveRows({}, row, row);
}
void StringTableModel::RowRemoved(int) { endRemoveRows(); }
void StringTableModel::RowChanged(int row, int column) {
    const QModelIndex changed = index(row, column);
    emit dataChanged(changed, changed);
}
