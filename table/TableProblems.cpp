// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableProblems.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Bytes.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "GameTableLayout.h"
#include "LinePairFile.h"
#include "Parts.h"

namespace murvo {

namespace {

std::string LoneCarriageReturns(std::string_view id) {
    const auto count = static_cast<std::size_t>(std::count(id.begin(), id.end(), '\r'));
    const std::string which = count == 1 ? "a lone CR byte" : std::to_string(count) + " lone CR bytes";
    return "its ID line holds " + which + ", counted as a line end, so every later entry is shifted";
}

// Why one entry cannot be saved in either form, or empty, given why it cannot be saved as a
// game file (`gameWhy`, empty when it can).
std::string EntryProblem(std::string_view id, std::string_view value, FileFormat readFrom, const std::string& gameWhy) {
    // Whatever a line-pair text cannot hold, a game file cannot hold either.
    if (gameWhy.empty()) return {};
    const char* text = LinePairProblem(id, value);
    if (readFrom == FileFormat::kText && id.find('\r') != std::string_view::npos)
        return LoneCarriageReturns(id) + "; it can be saved neither as text nor as a game file";
    if (text != nullptr && gameWhy == text) return "it can be saved neither as text nor as a game file: " + gameWhy;
    if (text == nullptr) return "it cannot be saved as a game file: " + gameWhy;
    return std::string("it cannot be saved as text: ") + text + "; nor as a game file: " + gameWhy;
}

// Whether `text` holds a byte from NUL to CR, eight bytes at a time: the IDs of nearly every
// table hold none, and then no check of the ID need look further.
bool HoldsControlByteUpToCr(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    // A lane below this sets its high bit in (word - kBelow) & ~word.
    constexpr std::uint64_t kBelow = kOnes * ('\r' + 1);
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, sizeof word);
        if (((word - kBelow) & ~word & kHighBits) != 0) return true;
    }
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) <= '\r') return true;
    return false;
}

// Whether every row of `first`..`end` holds no byte that either form refuses; `textBytes`
// receives the length of their IDs and of their Values.
bool RowsArePlain(const StringTable& table, std::uint32_t first, std::uint32_t end, std::uint64_t textBytes[2]) {
    // Summed apart from `textBytes`, which parts side by side keep next to each other.
    std::uint64_t idBytes = 0;
    std::uint64_t valueBytes = 0;
    for (std::uint32_t row = first; row < end; ++row) {
        const auto r = static_cast<int>(row);
        const std::string_view id = table.PeekItemText(r, StringTable::kIdColumn);
        const std::string_view value = table.PeekItemText(r, StringTable::kValueColumn);
        if (HoldsControlByteUpToCr(id) || Holds(value, '\r')) return false;
        idBytes += id.size();
        valueBytes += value.size();
    }
    textBytes[0] = idBytes;
    textBytes[1] = valueBytes;
    return true;
}

// Whether a large table has no row to tell of at all, which nearly every table has not: its
// rows are looked at in parts side by side, and then only the two blocks' sizes need the
// count.
bool LargeTableIsPlain(const StringTable& table, std::uint32_t count) {
    constexpr std::uint32_t kSmallestPart = 1 << 16;
    constexpr std::uint32_t kMostParts = 4;
    const std::uint32_t parts = std::min(kMostParts, count / kSmallestPart);
    if (parts < 2) return false;
    std::vector<std::array<std::uint64_t, 2>> textBytes(parts);
    // One byte each, not vector<bool>'s bits, so that parts side by side never write to one word.
    std::vector<std::uint8_t> plain(parts, 0);
    InParts(parts, [&](std::size_t part) {
        const auto first = static_cast<std::uint32_t>(std::uint64_t{count} * part / parts);
        const auto end = static_cast<std::uint32_t>(std::uint64_t{count} * (part + 1) / parts);
        plain[part] = RowsArePlain(table, first, end, textBytes[part].data()) ? 1 : 0;
    });
    if (std::find(plain.begin(), plain.end(), 0) != plain.end()) return false;
    std::uint64_t idBlock = count;
    std::uint64_t valueBlock = count;
    for (const std::array<std::uint64_t, 2>& bytes : textBytes) {
        idBlock += bytes[0];
        valueBlock += bytes[1];
    }
    return idBlock <= game_layout::kMaxBlockSize && valueBlock <= game_layout::kMaxBlockSize;
}

}  // namespace

TableProblems FindTableProblems(const StringTable& table, std::uint32_t count, FileFormat readFrom, bool linesLeftOut,
                                const std::string& fileName, std::size_t listed) {
    TableProblems problems;
    const auto add = [&](const std::string& sentence) { AddProblem(problems, sentence, listed); };
    if (LargeTableIsPlain(table, count)) {
        if (linesLeftOut) add(LinesLeftOutProblem(fileName));
        return problems;
    }
    GameRowCheck game;
    for (std::uint32_t row = 0; row < count; ++row) {
        const auto r = static_cast<int>(row);
        const std::string_view id = table.PeekItemText(r, StringTable::kIdColumn);
        const std::string_view value = table.PeekItemText(r, StringTable::kValueColumn);
        // A row whose texts hold no byte either form refuses needs only its lengths checked.
        const bool plain = !HoldsControlByteUpToCr(id) && !Holds(value, '\r');
        const std::string gameWhy = plain ? game.Next(id.size(), value.size(), nullptr, nullptr) : game.Next(id, value);
        const std::string why = EntryProblem(id, value, readFrom, gameWhy);
        if (!why.empty()) add(EntryName(row, id) + ": " + why + ".");
    }
    if (linesLeftOut) add(LinesLeftOutProblem(fileName));
    return problems;
}

std::string LinesLeftOutProblem(const std::string& fileName) {
    return "the last line of " + fileName + " has no pair, so it was left out.";
}

std::string BytesAfterValueBlockProblem(std::uint64_t count) {
    return count == 1 ? std::string("1 byte after the Value block is not part of the table.")
                      : std::to_string(count) + " bytes after the Value block are not part of the table.";
}

void AddProblem(TableProblems& problems, const std::string& sentence, std::size_t listed) {
    if (problems.total++ < listed) problems.listed.push_back(sentence);
}

std::string TableProblemsWarning(const std::string& fileName, const TableProblems& problems) {
    std::string warning = fileName + " was opened, but:\n";
    for (const std::string& problem : problems.listed) warning += "\n- " + problem;
    if (problems.total > problems.listed.size())
        warning += "\n- and " + std::to_string(problems.total - problems.listed.size()) + " more.";
    return warning;
}

}  // namespace murvo
