// Game file reading on any bytes: the in-memory reader, its line-pair converter and the
// converter that reads in blocks agree on every file, accepting it or refusing it alike; an
// accepted file's text reads back as the same entries, and those entries written as a
// canonical game file read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

murvo::Status Read(std::string_view bytes, Entries& entries) {
    return murvo::ReadGameTable(bytes, "fuzz.bin",
                                [&](std::uint32_t index, std::string_view id, std::string_view value) {
                                    if (index != entries.size()) Fail("entries visited out of order");
                                    entries.emplace_back(id, value);
                                });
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
    const murvo::Status read = Read(bytes, entries);
    std::ostringstream text;
    const murvo::Status converted = murvo::WriteGameTableAsLinePairs(bytes, "fuzz.bin", text, "fuzz.txt");
    if (converted.message != read.message) Fail("reader and converter disagree");

    std::istringstream stream{std::string(bytes)};
    murvo::GameFileConverter blocks;
    std::ostringstream blockText;
    murvo::Status streamed = blocks.Open(stream, size, "fuzz.bin");
    if (streamed.ok()) streamed = blocks.WriteLinePairs(blockText, "fuzz.txt");
    if (streamed.message != read.message) Fail("block converter disagrees");

    if (!read.ok()) {
        if (!entries.empty() || !text.str().empty()) Fail("a refused file was visited or written");
        return 0;
    }
    if (blockText.str() != text.str()) Fail("block converter wrote other text");

    murvo::LinePairReader reader(text.str());
    if (reader.LastLineLeftOut() || reader.EntryCount() != entries.size()) Fail("text has the wrong line count");
    Entries reread(entries.size());
    for (auto& entry : reread) entry.first = reader.NextId();
    for (auto& entry : reread) entry.second = reader.NextValue();
    if (reread != entries) Fail("text reads back as other entries");

    const murvo::StringTable table = TableOf(entries);
    const auto count = static_cast<std::uint32_t>(entries.size());
    std::ostringstream canonical;
    if (!murvo::WriteGameTable(canonical, table, count, "canonical.bin").ok()) Fail("read entries cannot be written");
    Entries again;
    if (!Read(canonical.str(), again).ok() || again != entries) Fail("canonical file reads back as other entries");
    std::ostringstream canonicalAgain;
    murvo::WriteGameTable(canonicalAgain, TableOf(again), count, "canonical.bin");
    if (canonicalAgain.str() != canonical.str()) Fail("canonical file is not written back byte for byte");
    return 0;
}
