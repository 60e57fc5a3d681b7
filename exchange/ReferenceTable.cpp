#include "ReferenceTable.h"

#include <utility>

namespace murvo::exchange {

ReferenceTable::ReferenceTable(StringTable&& rows, std::filesystem::path file)
    : rows_(std::move(rows)), file_(std::move(file)), rowsById_(std::make_unique<RowsById>(rows_)) {}

void ReferenceTable::PairWith(const StringTable& table) {
    const RowsById tableRows(table);
    referenceRowOf_ = PairRows(table, tableRows, *rowsById_);
    tableRowOf_.assign(static_cast<std::size_t>(rows_.GetItemCount()), -1);
    for (std::size_t row = 0; row < referenceRowOf_.size(); ++row)
        if (referenceRowOf_[row] >= 0) tableRowOf_[static_cast<std::size_t>(referenceRowOf_[row])] = static_cast<int>(row);
}

int ReferenceTable::ReferenceRowOf(int tableRow) const {
    if (tableRow < 0 || static_cast<std::size_t>(tableRow) >= referenceRowOf_.size()) return -1;
    return referenceRowOf_[static_cast<std::size_t>(tableRow)];
}

int ReferenceTable::TableRowOf(int referenceRow) const {
    if (referenceRow < 0 || static_cast<std::size_t>(referenceRow) >= tableRowOf_.size()) return -1;
    return tableRowOf_[static_cast<std::size_t>(referenceRow)];
}

bool IsTranslated(std::string_view value, std::string_view referenceValue) {
    return !value.empty() && value != referenceValue;
}

}  // namespace murvo::exchange
