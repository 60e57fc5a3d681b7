// SPDX-License-Identifier: GPL-3.0-or-later
#include "GameTableGenerator.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <random>
#include <streambuf>

#include "GameTableFile.h"

namespace murvo::bench {

namespace {

const char* const kWords[] = {"the",   "sword",  "of",    "Brannox", "gate",  "river", "ancient",
                              "guard", "tower",  "north", "gold",    "quest", "night", "dragon",
                              "stone", "keeper", "road",  "winter",  "flame", "shadow"};
const char* const kAccented[] = {"\xE9p\xE9\x65", "m\xFChle", "ni\xF1o", "\xC5sa", "c\xE6sar"};
const char* const kPrefixes[] = {"MENU_", "QUEST_", "ITEM_", "NPC_", "HINT_"};

// std::mt19937 gives the same sequence everywhere; the distributions of <random> do not, so
// choices are taken modulo.
using Random = std::mt19937;
constexpr Random::result_type kSeed = 20261222;

std::string MakeId(std::uint32_t index, Random& random) {
    std::string id = kPrefixes[random() % 5];
    id += "TEXT_";
    id += std::to_string(index);
    while (id.size() < 20) id += 'X';
    return id;
}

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

std::string MakeValue(Random& random) {
    std::string value;
    const int words = 3 + static_cast<int>(random() % 7);
    for (int w = 0; w < words; ++w) {
        if (w > 0) value += ' ';
        AppendWord(value, random);
    }
    return value;
}

void PutWord(std::string& out, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((word >> shift) & 0xFF);
}

}  // namespace

std::string MakeGameTableBytes(std::uint32_t count) {
    Random random(kSeed);
    std::string ids, values, table;
    table.reserve(8u * count);
    for (std::uint32_t i = 0; i < count; ++i) {
        PutWord(table, static_cast<std::uint32_t>(ids.size()));
        PutWord(table, static_cast<std::uint32_t>(values.size()));
        ids += MakeId(i, random);
        ids += '\0';
        values += MakeValue(random);
        values += '\0';
    }
    std::string file;
    file.reserve(12 + table.size() + ids.size() + values.size());
    PutWord(file, count);
    PutWord(file, static_cast<std::uint32_t>(ids.size()));
    PutWord(file, static_cast<std::uint32_t>(values.size()));
    file += table;
    file += ids;
    file += values;
    return file;
}

std::string MakeLongValue(std::size_t size) {
    Random random(kSeed);
    std::string value;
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
        char* begin = const_cast<char*>(bytes.data());
        setg(begin, begin, begin + bytes.size());
    }
};

}  // namespace

StringTable MakeGameTable(std::uint32_t count) {
    const std::string bytes = MakeGameTableBytes(count);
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
    static const StringTable table = MakeGameTable(1000000);
    return table;
}

StringTable MakeReferenceTable(const StringTable& table) {
    StringTable reference;
    reference.Reserve(static_cast<std::size_t>(table.GetItemCount()));
    for (int row = table.GetItemCount() - 1; row >= 0; --row)
        reference.AppendRow(table.PeekItemText(row, StringTable::kIdColumn),
                            "EN " + table.GetItemText(row, StringTable::kValueColumn));
    return reference;
}

}  // namespace murvo::bench
