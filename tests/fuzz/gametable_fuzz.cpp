// SPDX-License-Identifier: GPL-3.0-or-later
// Game file reading on any bytes: a stream of known size, one whose size shows only at its
// end (a pipe) and the bytes held whole in memory accept or refuse every file alike, and the
// entries read and the line-pair text agree; an accepted file's text reads back as the same entries, and those entries
// written as a canonical game file read back unchanged. Whatever the writer takes reads back as itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GameTableFile.h"
#include "LinePairFile.h"
#include "StringTable.h"

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "gametable_fuzz: %s\n", what);
    std::abort();
}

// The entries of a game file read from a stream, of known size or not.
murvo::Status Read(std::string_view bytes, bool sizeKnown, Entries& entries) {
    std::istringstream in{std::string(bytes)};
    murvo::GameFileConverter converter;
    murvo::StringTable table;
    murvo::Status read =
        converter.Open(in, sizeKnown ? std::optional<std::uint64_t>(bytes.size()) : std::nullopt, "fuzz.bin");
    if (read.ok()) read = converter.ReadEntries(table);
    for (int row = 0; row < table.GetItemCount(); ++row)
        entries.emplace_back(table.GetItemText(row, murvo::StringTable::kIdColumn),
                             table.GetItemText(row, murvo::StringTable::kValueColumn));
    return read;
}

// The entries and the text of the bytes held whole in memory, as a mapped file is.
murvo::Status ReadInMemory(std::string_view bytes, Entries& entries) {
    murvo::GameFileConverter converter;
    murvo::StringTable table;
    murvo::Status read = converter.Open(bytes, "fuzz.bin");
    if (read.ok()) read = converter.ReadEntries(table);
    for (int row = 0; row < table.GetItemCount(); ++row)
        entries.emplace_back(table.GetItemText(row, murvo::StringTable::kIdColumn),
                             table.GetItemText(row, murvo::StringTable::kValueColumn));
    return read;
}

murvo::Status ConvertInMemory(std::string_view bytes, std::string& text) {
    murvo::GameFileConverter converter;
    std::ostringstream out;
    murvo::Status converted = converter.Open(bytes, "fuzz.bin");
    if (converted.ok()) converted = converter.WriteLinePairs(out, "fuzz.txt");
    text = out.str();
    return converted;
}

murvo::Status Convert(std::string_view bytes, bool sizeKnown, std::string& text) {
    std::istringstream in{std::string(bytes)};
    murvo::GameFileConverter converter;
    std::ostringstream out;
    murvo::Status converted =
        converter.Open(in, sizeKnown ? std::optional<std::uint64_t>(bytes.size()) : std::nullopt, "fuzz.bin");
    if (converted.ok()) converted = converter.WriteLinePairs(out, "fuzz.txt");
    text = out.str();
    return converted;
}

// The bytes cut at each 0xFF into IDs and Values, taken in turn: texts of any other byte.
Entries EntriesCutFrom(std::string_view bytes) {
    Entries entries;
    bool isValue = false;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\xff', start), bytes.size());
        const std::string piece(bytes.substr(start, end - start));
        if (isValue) entries.back().second = piece;
        else entries.emplace_back(piece, "");
        isValue = !isValue;
        start = end + 1;
    }
    return entries;
}

murvo::StringTable TableOf(const Entries& entries) {
    murvo::StringTable table;
    for (const auto& [id, value] : entries)
        table.SetItemText(table.InsertItem(table.GetItemCount(), id), murvo::StringTable::kValueColumn, value);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    Entries entries;
    const murvo::Status read = Read(bytes, true, entries);
    Entries streamed;
    if (Read(bytes, false, streamed).ok() != read.ok()) Fail("a stream of unknown size is judged otherwise");
    std::string text;
    const murvo::Status converted = Convert(bytes, true, text);
    if (converted.message != read.message) Fail("reader and converter disagree");
    std::string streamedText;
    if (Convert(bytes, false, streamedText).ok() != read.ok()) Fail("converting a stream is judged otherwise");
    // A copy of its own, so that a read past the bytes shows.
    const std::vector<char> held(bytes.begin(), bytes.end());
    const std::string_view inMemory(held.data(), held.size());
    Entries fromMemory;
    if (ReadInMemory(inMemory, fromMemory).message != read.message) Fail("bytes in memory are judged otherwise");
    std::string memoryText;
    if (ConvertInMemory(inMemory, memoryText).message != read.message)
        Fail("converting bytes in memory is judged otherwise");
    if (!read.ok() && !memoryText.empty()) Fail("refused bytes in memory gave output");
    // Whatever the writer takes, the reader opens again as the same entries.
    const Entries cut = EntriesCutFrom(bytes);
    std::ostringstream written;
    if (murvo::WriteGameTable(written, TableOf(cut), static_cast<std::uint32_t>(cut.size()), "cut.bin").ok()) {
        Entries back;
        if (!Read(written.str(), true, back).ok() || back != cut) Fail("a written file reads back as other entries");
    }

    if (!read.ok()) return 0;
    if (streamed != entries) Fail("a stream of unknown size reads as other entries");
    if (streamedText != text) Fail("a stream of unknown size converts to other text");
    if (fromMemory != entries) Fail("bytes in memory read as other entries");
    if (memoryText != text) Fail("bytes in memory convert to other text");

    murvo::LinePairReader reader(text);
    if (reader.EntryCount() != entries.size()) Fail("text has the wrong line count");
    Entries reread(entries.size());
    for (auto& entry : reread) entry.first = reader.NextId();
    for (auto& entry : reread) entry.second = reader.NextValue();
    if (reread != entries || reader.LinesLeftOut()) Fail("text reads back as other entries");

    const murvo::StringTable table = TableOf(entries);
    const auto count = static_cast<std::uint32_t>(entries.size());
    std::ostringstream canonical;
    if (!murvo::WriteGameTable(canonical, table, count, "canonical.bin").ok()) Fail("read entries cannot be written");
    Entries again;
    if (!Read(canonical.str(), true, again).ok() || again != entries)
        Fail("canonical file reads back as other entries");
    std::ostringstream canonicalAgain;
    murvo::WriteGameTable(canonicalAgain, TableOf(again), count, "canonical.bin");
    if (canonicalAgain.str() != canonical.str()) Fail("canonical file is not written back byte for byte");
    return 0;
}
