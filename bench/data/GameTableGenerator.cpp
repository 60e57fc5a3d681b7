// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameTableGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <random>
#include <sstream>
#include <streambuf>

#include "GameTableFile.h"

namespace murvo::bench {

namespace {

// Builds game table files, tables and long Values from a pseudo-random sequence restarted at one
// fixed seed, so equal arguments give equal output. MakeEntries draws an ID and then a Value per
// entry, and WriteGameTableBytes replays it four times instead of keeping the entries.
// MakeGameTable reads such bytes back through GameFileConverter, and MakeReferenceTable derives a
// second table from a finished one. Adding, removing or reordering a draw changes everything
// generated after it.
const char* const kWords[] = {"the",   "sword",  "of",    "Brannox", "gate",  "river", "ancient",
                              "guard", "tower",  "north", "gold",    "quest", "night", "dragon",
                              "stone", "keeper", "road",  "winter",  "flame", "shadow"};
// The first word ends in \x65 because a plain e would be read as one more digit of the escape
// before it.
const char* const kAccented[] = {"\xE9p\xE9\x65", "m\xFChle", "ni\xF1o", "\xC5sa", "c\xE6sar"};
const char* const kPrefixes[] = {"MENU_", "QUEST_", "ITEM_", "NPC_", "HINT_"};

// std::mt19937 gives the same sequence everywhere; the distributions of <random> do not, so
// choices are taken modulo.
using Random = std::mt19937;
constexpr Random::result_type kSeed = 20261222;

// The index keeps IDs distinct and X pads short ones: NPC_TEXT_42 has 11 characters and gets nine
// X. Longer IDs are not cut.
std::string MakeId(std::uint32_t index, Random& random) {
    std::string id = kPrefixes[random() % 5];
    id += "TEXT_";
    id += std::to_string(index);
    while (id.size() < 20) id += 'X';
    return id;
}

// Four of the twelve outcomes put a code, line feed or accented word directly before the plain
// word, with no space between.
void AppendWord(std::string& value, Random& random) {
    switch (random() % 12) {
    case 0: value += '^'; break;
    case 1:
        value += '~';
        value += static_cast<char>('1' + random() % 9);
        break;
    case 2: value += '\n'; break;
    case 3: value += kAccented[random() % 5]; break;
    default: break;
    }
    value += kWords[random() % 20];
}

std::string MakeValue(Random& random, ValueWords words) {
    std::string value;
    // Both ends count: 3 and 9 give a range of 7, so 3 plus 0 to 6. A most of fewest - 1 would
    // divide by zero.
    const auto range = static_cast<Random::result_type>(words.most - words.fewest + 1);
    const int count = words.fewest + static_cast<int>(random() % range);
    for (int w = 0; w < count; ++w) {
        if (w > 0) value += ' ';
        AppendWord(value, random);
    }
    return value;
}

void PutWord(std::string& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((word >> shift) & 0xFF);
}

// Makes the entries in order, handing each one's ID and Value to `take`.
template <class Take>
void MakeEntries(std::uint32_t count, ValueWords words, const Take& take) {
    Random random(kSeed);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The ID has its own statement because the order in which call arguments are evaluated is
        // unspecified, and both calls draw from the same generator.
        const std::string id = MakeId(i, random);
        take(id, MakeValue(random, words));
    }
}

}  // namespace

bool WriteGameTableBytes(std::uint32_t count, ValueWords words, std::ostream& out) {
    // The entries are made once for each part of the file (the sizes, the records, the IDs,
    // the Values), and each part goes out in pieces of about a megabyte.
    std::string piece;
    const auto flush = [&](bool always) {
        if (!always && piece.size() < (std::size_t{1} << 20)) return;
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        piece.clear();
    };
    std::uint64_t idBytes = 0;
    std::uint64_t valueBytes = 0;
    MakeEntries(count, words, [&](const std::string& id, const std::string& value) {
        idBytes += id.size() + 1;
        valueBytes += value.size() + 1;
    });
    PutWord(piece, count);
    PutWord(piece, static_cast<std::uint32_t>(idBytes));
    PutWord(piece, static_cast<std::uint32_t>(valueBytes));
    // Offsets count from the start of each block and include the NULs: 20-byte IDs start at 0, 21,
    // 42.
    std::uint32_t idAt = 0;
    std::uint32_t valueAt = 0;
    MakeEntries(count, words, [&](const std::string& id, const std::string& value) {
        PutWord(piece, idAt);
        PutWord(piece, valueAt);
        idAt += static_cast<std::uint32_t>(id.size() + 1);
        valueAt += static_cast<std::uint32_t>(value.size() + 1);
        flush(false);
    });
    for (const bool ids : {true, false}) {
        MakeEntries(count, words, [&](const std::string& id, const std::string& value) {
            piece += ids ? id : value;
            piece += '\0';
            flush(false);
        });
    }
    // Writes the remainder below the threshold; a small table goes out entirely here.
    flush(true);
    return static_cast<bool>(out);
}

std::string MakeGameTableBytes(std::uint32_t count, ValueWords words) {
    std::ostringstream out;
    WriteGameTableBytes(count, words, out);
    return std::move(out).str();
}

std::string MakeLongValue(std::size_t size) {
    Random random(kSeed);
    std::string value;
    // The last word can overshoot size by at most 12 bytes, so the spare 32 avoid a reallocation.
    value.reserve(size + 32);
    while (value.size() < size) {
        if (!value.empty()) value += ' ';
        AppendWord(value, random);
    }
    return value;
}

std::string MakeValueOfKind(const std::string& kind, std::size_t size) {
    if (kind == "words") return MakeLongValue(size).substr(0, size);
    if (kind == "newlines") return std::string(size, '\n');
    if (kind == "carets") return std::string(size, '^');
    if (kind != "nospaces") return {};
    // The extra quarter makes up for the spaces removed. If the text is still short, its own start
    // is repeated: 40 bytes grow to 80, then 100 for a size of 100.
    std::string value = MakeLongValue(size + size / 4);
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    while (value.size() < size) value += value.substr(0, size - value.size());
    value.resize(size);
    return value;
}

namespace {

// An input stream over bytes in memory, without a copy of them.
class ViewBuffer : public std::streambuf {
public:
    explicit ViewBuffer(const std::string& bytes) {
        // setg takes a non-const pointer, though the bytes are only read. They must outlive this
        // buffer.
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

}  // namespace

StringTable MakeGameTable(std::uint32_t count, ValueWords words) {
    const std::string bytes = MakeGameTableBytes(count, words);
    ViewBuffer view(bytes);
    std::istream in(&view);
    StringTable table;
    GameFileConverter converter;
    Status read = converter.Open(in, bytes.size(), "bench.bin");
    if (read.ok()) read = converter.ReadEntries(table);
    if (!read.ok()) std::abort();
    return table;
}

const StringTable& MillionEntryTable() {
    // Built on the first call, so a caller that times that call also pays for the generation.
    static const StringTable table = MakeGameTable(1000000);
    return table;
}

StringTable MakeReferenceTable(const StringTable& table) {
    StringTable reference;
    reference.Reserve(static_cast<std::size_t>(table.GetItemCount()));
    // The signed row lets the countdown end at -1, and an empty table starts there and adds
    // nothing.
    for (int row = table.GetItemCount() - 1; row >= 0; --row)
        reference.AppendRow(table.PeekItemText(row, StringTable::kIdColumn),
                            "EN " + table.GetItemText(row, StringTable::kValueColumn));
    return reference;
}

}  // namespace murvo::bench
