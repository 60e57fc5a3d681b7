// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a deterministic game string table file of N entries for the benchmarks, or with
// --empty a file of N empty entries: a game file (OUT.bin) whose entry table is all zeros,
// written as a sparse file, or a line-pair file (OUT.txt) of 2N empty lines. With --reference,
// the source-language table of the file of N entries: its IDs in the opposite order, each
// Value another text with the same control codes. With --dialogue, the Values have 20 to 60
// words (about 280 bytes, as a game's dialogue has) instead of 3 to 9.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "GameTableFile.h"
#include "GameTableGenerator.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A game file of `count` empty entries: the header, then zeros for the entry table, with no
// ID or Value block; every slot is empty. The zeros are a hole in the file, not written bytes.
bool WriteEmptyGameFile(std::uint32_t count, const std::string& path) {
    std::string header;
    for (const std::uint32_t word : {count, 0u, 0u})
        for (int shift = 0; shift < 32; shift += 8) header += static_cast<char>((word >> shift) & 0xFF);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(header.data(), static_cast<std::streamsize>(header.size()));
    out.close();
    std::error_code error;
    std::filesystem::resize_file(path, header.size() + 8ull * count, error);
    return out && !error;
}

// A line-pair file of `count` empty entries: an empty ID line and an empty Value line each.
bool WriteEmptyLinePairFile(std::uint32_t count, const std::string& path) {
    std::string chunk;
    for (int line = 0; line < (1 << 19); ++line) chunk += "\r\n";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::uint64_t total = 2ull * count;  // lines
    for (std::uint64_t written = 0; written < total && out;) {
        const std::uint64_t now = std::min<std::uint64_t>(total - written, chunk.size() / 2);
        out.write(chunk.data(), static_cast<std::streamsize>(2 * now));
        written += now;
    }
    out.close();
    return static_cast<bool>(out);
}

bool WriteGeneratedGameFile(std::uint32_t count, murvo::bench::ValueWords words, const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const bool written = murvo::bench::WriteGameTableBytes(count, words, out);
    out.close();
    return written && static_cast<bool>(out);
}

bool WriteReferenceGameFile(std::uint32_t count, murvo::bench::ValueWords words, const std::string& path) {
    const murvo::StringTable reference = murvo::bench::MakeReferenceTable(murvo::bench::MakeGameTable(count, words));
    return murvo::WriteGameTableFile(path, reference, count).ok();
}

}  // namespace

int main(int argc, char** argv) {
    bool empty = false;
    bool reference = false;
    murvo::bench::ValueWords words = murvo::bench::kShortValues;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--empty") empty = true;
        else if (option == "--reference") reference = true;
        else if (option == "--dialogue") words = murvo::bench::kDialogueValues;
        else break;
    }
    if (argc - first != 2 || (empty && reference)) {
        std::cerr << "usage: make_game_table [--empty | --reference] [--dialogue] ENTRIES OUT.bin|OUT.txt\n";
        return 1;
    }
    const char* countText = argv[first];
    const std::string path = argv[first + 1];
    char* end = nullptr;
    const unsigned long count = std::strtoul(countText, &end, 10);
    if (*countText == '\0' || *end != '\0' || count > 0xFFFFFFFFul) {
        std::cerr << "make_game_table: " << countText << " is not an entry count\n";
        return 1;
    }
    const auto entries = static_cast<std::uint32_t>(count);
    bool written = false;
    if (reference) written = WriteReferenceGameFile(entries, words, path);
    else if (!empty) written = WriteGeneratedGameFile(entries, words, path);
    else if (EndsWith(path, ".txt")) written = WriteEmptyLinePairFile(entries, path);
    else written = WriteEmptyGameFile(entries, path);
    if (!written) {
        std::cerr << "make_game_table: cannot write " << path << '\n';
        return 3;
    }
    return 0;
}
