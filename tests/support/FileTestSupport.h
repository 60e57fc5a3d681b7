// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers for the file tests: a temporary folder per test, whole-file reads and writes, and a
// builder for game files laid out byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "StringTable.h"

#ifdef __unix__
#include <unistd.h>
#endif

namespace murvo::test {

namespace fs = std::filesystem;

// The names in `folder`, sorted.
inline std::vector<std::string> NamesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder() {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("murvo-") + test->test_suite_name() + "-" + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        std::random_device seed;
        path_ = fs::temp_directory_path() / (name + "-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // The names in the folder, to show that no temporary file was left behind.
    std::vector<std::string> Names() const { return NamesIn(path_); }

private:
    fs::path path_;
};

inline std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline bool RunningAsRoot() {
#ifdef __unix__
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// A game file spelled out field by field, so a test can also build damaged ones.
struct GameBytes {
    std::uint32_t entryCount = 0;
    std::uint32_t idBlockSize = 0;
    std::uint32_t valueBlockSize = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> records;
    std::string idBlock;
    std::string valueBlock;
    std::string trailing;

    // Count and block sizes taken from the records and blocks.
    static GameBytes Consistent(std::vector<std::pair<std::uint32_t, std::uint32_t>> records, std::string ids,
                                std::string values) {
        GameBytes file;
        file.entryCount = static_cast<std::uint32_t>(records.size());
        file.idBlockSize = static_cast<std::uint32_t>(ids.size());
        file.valueBlockSize = static_cast<std::uint32_t>(values.size());
        file.records = std::move(records);
        file.idBlock = std::move(ids);
        file.valueBlock = std::move(values);
        return file;
    }

    // A header that says what the test wants, whatever follows it: records, then `rest`.
    static GameBytes WithHeader(std::uint32_t count, std::uint32_t idBlockSize, std::uint32_t valueBlockSize,
                                std::vector<std::pair<std::uint32_t, std::uint32_t>> records, std::string rest) {
        GameBytes file;
        file.entryCount = count;
        file.idBlockSize = idBlockSize;
        file.valueBlockSize = valueBlockSize;
        file.records = std::move(records);
        file.trailing = std::move(rest);
        return file;
    }

    std::string Bytes() const {
        std::string bytes;
        const auto word = [&](std::uint32_t w) {
            for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((w >> shift) & 0xFF);
        };
        word(entryCount);
        word(idBlockSize);
        word(valueBlockSize);
        for (const auto& [id, value] : records) {
            word(id);
            word(value);
        }
        return bytes + idBlock + valueBlock + trailing;
    }
};

using Entries = std::vector<std::pair<std::string, std::string>>;

inline std::string LinePairText(const Entries& entries) {
    std::string text;
    for (const auto& entry : entries) text += entry.first + "\r\n";
    for (const auto& entry : entries) text += entry.second + "\r\n";
    return text;
}

inline StringTable TableOf(const Entries& entries) {
    StringTable table;
    for (const auto& [id, value] : entries) table.SetItemText(table.InsertItem(table.GetItemCount(), id), 1, value);
    return table;
}

inline Entries EntriesOf(const StringTable& table) {
    Entries entries;
    for (int row = 0; row < table.GetItemCount(); ++row)
        entries.emplace_back(table.GetItemText(row, 0), table.GetItemText(row, 1));
    return entries;
}

// Random texts of bytes 0..255 less the ones in `leaveOut`, some empty, some long.
inline std::string RandomText(std::mt19937& random, const std::string& leaveOut) {
    const std::size_t length = random() % 8 == 0 ? 0 : random() % 64 == 0 ? 7000 : random() % 40;
    std::string text;
    while (text.size() < length) {
        const char byte = static_cast<char>(random() & 0xFF);
        if (leaveOut.find(byte) == std::string::npos) text += byte;
    }
    return text;
}

// IDs without NUL, CR or LF and Values without CR: what both file forms can hold.
inline Entries RandomEntries(std::mt19937& random, std::size_t count) {
    Entries entries;
    for (std::size_t i = 0; i < count; ++i)
        entries.emplace_back(RandomText(random, std::string("\0\r\n", 3)), RandomText(random, "\r"));
    return entries;
}

}  // namespace murvo::test
