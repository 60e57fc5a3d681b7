// SPDX-License-Identifier: GPL-3.0-or-later
// Line-pair reading on any bytes: the editor's two passes never read outside the file, the
// checks agree with the bytes, and a loaded table that the format can hold writes out and
// reads back as the same table, byte for byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "LinePairFile.h"
#include "StringTable.h"

namespace {

// Takes the fuzz input as a line-pair file, holds the reader's counts and verdict against the
// bytes, then loads, writes and reloads the table. Load serves both the input and the text written
// from it, so both tables come through the same two passes. A mismatch ends in Fail, whose abort
// is what the fuzzer records as a finding; a table the writer refuses ends the run early with 0.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "linepair_fuzz: %s\n", what);
    std::abort();
}

// The reader hands out the ids of all rows before the first value, so the first loop must have
// made every row by the time the second one fills in the texts.
murvo::StringTable Load(const std::string& bytes) {
    murvo::LinePairReader reader(bytes);
    const std::uint32_t n = reader.EntryCount();
    murvo::StringTable table;
    table.Reserve(n);
    for (std::uint32_t row = 0; row < n; ++row) table.InsertItem(static_cast<int>(row), reader.NextId());
    for (std::uint32_t row = 0; row < n; ++row)
        table.SetItemText(static_cast<int>(row), murvo::StringTable::kValueColumn, reader.NextValue());
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const murvo::LinePairReader reader(bytes);
    const auto carriageReturns = static_cast<std::uint32_t>(std::count(bytes.begin(), bytes.end(), '\r'));
    if (reader.CrCount() != carriageReturns) Fail("CR count differs from the bytes");
    // The check must pass exactly when the file is empty or holds a CR: "abc" is refused, "" and
    // "a\r" are not.
    if (murvo::CheckLinePairText(reader, "fuzz.txt").ok() != (size == 0 || carriageReturns > 0))
        Fail("refusal does not match the bytes");

    const murvo::StringTable table = Load(bytes);
    const std::uint32_t n = reader.EntryCount();
    if (table.GetItemCount() != static_cast<int>(n)) Fail("wrong number of rows");
    std::size_t textBytes = 0;
    for (int row = 0; row < table.GetItemCount(); ++row)
        textBytes += table.PeekItemText(row, 0).size() + table.PeekItemText(row, 1).size();
    if (textBytes > size) Fail("texts hold more bytes than the file");

    std::ostringstream written;
    const murvo::Status status = murvo::WriteLinePairs(written, table, n, "fuzz.txt");
    // A negative row means that nothing stands in the way of writing, so the two must agree in
    // both directions.
    if (status.ok() != (murvo::FirstUnwritableLinePairRow(table, n) < 0)) Fail("writer and its check disagree");
    if (!status.ok()) {
        // The writer has to find a bad row before its first byte goes out.
        if (!written.str().empty()) Fail("a refused table was partly written");
        return 0;
    }
    const murvo::StringTable again = Load(written.str());
    if (again.GetItemCount() != table.GetItemCount()) Fail("written table reads back with another row count");
    for (int row = 0; row < table.GetItemCount(); ++row)
        if (*again.Row(row) != *table.Row(row)) Fail("written table reads back with other texts");
    std::ostringstream writtenAgain;
    murvo::WriteLinePairs(writtenAgain, again, n, "fuzz.txt");
    // Catches a difference in the bytes that the comparison of rows cannot see.
    if (writtenAgain.str() != written.str()) Fail("second write differs");
    return 0;
}
