#include "RowsById.h"

namespace murvo::exchange {

RowsById::RowsById(const StringTable& table) {
    const int count = table.GetItemCount();
    rows_.reserve(static_cast<std::size_t>(count));
    next_.assign(static_cast<std::size_t>(count), -1);
    occurrence_.resize(static_cast<std::size_t>(count));
    for (int row = 0; row < count; ++row) {
        Rows& rows = rows_[table.PeekItemText(row, StringTable::kIdColumn)];
        if (rows.first < 0) rows.first = row;
        else next_[static_cast<std::size_t>(rows.last)] = row;
        rows.last = row;
        occurrence_[static_cast<std::size_t>(row)] = rows.count++;
    }
}

int RowsById::Find(std::string_view id, std::size_t occurrence) const {
    const auto found = rows_.find(id);
    if (found == rows_.end() || occurrence >= found->second.count) return -1;
    int row = found->second.first;
    for (std::size_t i = 0; i < occurrence; ++i) row = next_[static_cast<std::size_t>(row)];
    return row;
}

std::size_t RowsById::CountOf(std::string_view id) const {
    const auto found = rows_.find(id);
    return found == rows_.end() ? 0 : found->second.count;
}

}  // namespace murvo::exchange
