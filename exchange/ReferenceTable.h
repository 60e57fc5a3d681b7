#pragma once
// A table of the source language held beside the table being translated, read only. Its
// entries pair with the table's by ID and occurrence, as the check pairs them, so that each
// row of the table knows the source text it translates.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "RowsById.h"
#include "StringTable.h"

namespace murvo::exchange {

class ReferenceTable {
public:
    // Takes the rows of a loaded reference; `file` is where they came from.
    ReferenceTable(StringTable&& rows, std::filesystem::path file);
    // The rows by ID point into the rows held here.
    ReferenceTable(const ReferenceTable&) = delete;
    ReferenceTable& operator=(const ReferenceTable&) = delete;

    const StringTable& Table() const { return rows_; }
    const std::filesystem::path& File() const { return file_; }
    const RowsById& Rows() const { return *rowsById_; }

    // Pairs every row of `table` anew; needed after rows came, went or changed their ID.
    void PairWith(const StringTable& table);
    // The reference row that a row of the paired table translates, or -1 when the reference
    // lacks its ID (or occurrence).
    int ReferenceRowOf(int tableRow) const;
    // The row of the paired table that translates a reference row, or -1.
    int TableRowOf(int referenceRow) const;
    // A reference row's Value.
    std::string_view ValueOf(int referenceRow) const {
        return rows_.PeekItemText(referenceRow, StringTable::kValueColumn);
    }

private:
    StringTable rows_;
    std::filesystem::path file_;
    std::unique_ptr<RowsById> rowsById_;
    std::vector<int> referenceRowOf_;
    std::vector<int> tableRowOf_;
};

// An entry counts as translated when its Value is not empty and differs from its source's.
bool IsTranslated(std::string_view value, std::string_view referenceValue);

}  // namespace murvo::exchange
