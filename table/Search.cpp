// SPDX-License-Identifier: GPL-3.0-or-later
#include "Search.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

// x86-64 machines with AVX2 test 32 bytes in one instruction; the program chooses that road
// when it runs on one, with GCC or Clang.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define MURVO_SEARCH_AVX2 1
#define MURVO_TARGET_AVX2 __attribute__((target("avx2")))
#endif
#if defined(__SSE2__) || defined(MURVO_SEARCH_AVX2)
#include <immintrin.h>
#endif

#include "AsciiCase.h"
#include "Parts.h"

namespace murvo {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Whether a byte of a text matches one byte of the search text: a letter in either case, any
// other byte only itself. Setting bit 0x20 turns exactly the capital of a small letter into it.
struct ByteMatch {
    explicit ByteMatch(char searched) : wanted(AsciiLower(searched)), mask(wanted >= 'a' && wanted <= 'z' ? 0x20 : 0) {}
    bool operator()(unsigned char byte) const { return (byte | mask) == wanted; }

    unsigned char wanted;
    unsigned char mask;
};

bool EqualNoCase(const unsigned char* text, std::string_view search) {
    for (std::size_t k = 0; k < search.size(); ++k)
        if (kAsciiLower[text[k]] != AsciiLower(search[k])) return false;
    return true;
}

#if defined(MURVO_SEARCH_AVX2)
bool MachineHasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}
#endif

// How common a byte is in the texts of a game, roughly: space, then the letters in the order
// of their frequency in English, then line feeds, punctuation and digits; every other byte is
// rare. Only an order is needed, to test the rarest bytes of a search text first.
constexpr std::array<unsigned char, 256> kCommonness = [] {
    std::array<unsigned char, 256> commonness{};
    const std::string_view letters = "etaoinshrdlcumwfgypbvkjxqz";
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const auto rank = static_cast<unsigned char>(250 - i);
        commonness[static_cast<unsigned char>(letters[i])] = rank;
        commonness[static_cast<unsigned char>(letters[i] - 'a' + 'A')] = rank;
    }
    commonness[' '] = 255;
    commonness['\n'] = 200;
    for (const char c : std::string_view(".,^~")) commonness[static_cast<unsigned char>(c)] = 190;
    for (char c = '0'; c <= '9'; ++c) commonness[static_cast<unsigned char>(c)] = 180;
    return commonness;
}();

// The positions of the search text whose bytes are tested first, so that few positions of a
// text pass all three: its rarest byte, the next rarest, and one of its ends, which a word
// around the rare bytes is least likely to bring along; ties go to the earliest. A short
// search text has a position more than once.
std::array<std::size_t, 3> ProbedPositions(std::string_view search) {
    const auto commonness = [&](std::size_t k) { return kCommonness[static_cast<unsigned char>(search[k])]; };
    std::size_t rarest = 0;
    for (std::size_t k = 1; k < search.size(); ++k)
        if (commonness(k) < commonness(rarest)) rarest = k;
    std::size_t next = rarest == 0 && search.size() > 1 ? 1 : 0;
    for (std::size_t k = 0; k < search.size(); ++k)
        if (k != rarest && commonness(k) < commonness(next)) next = k;
    const std::size_t last = search.size() - 1;
    const std::size_t end = rarest != 0 && next != 0 ? 0 : rarest != last && next != last ? last : rarest;
    return {rarest, next, end};
}

// Finds where the search text may begin in `bytes`: the positions p whose bytes p + k match
// those of the search text for the three positions k that ProbedPositions gives. Groups of 64
// positions
// are tested at once, with vector instructions where the machine has them and with bit tricks
// on 64-bit words elsewhere; only a group that holds a candidate is looked into.
class Candidates {
public:
    explicit Candidates(std::string_view search) {
        const std::array<std::size_t, 3> positions = ProbedPositions(search);
        for (std::size_t i = 0; i < kProbes; ++i) probes_[i] = {ByteMatch(search[positions[i]]), positions[i]};
        everyByteProbed_ = true;
        for (std::size_t k = 0; k < search.size(); ++k)
            everyByteProbed_ = everyByteProbed_ && std::ranges::find(positions, k) != positions.end();
#if defined(__SSE2__)
        for (std::size_t i = 0; i < kProbes; ++i) {
            masks16_[i] = _mm_set1_epi8(static_cast<char>(probes_[i].match.mask));
            wanted16_[i] = _mm_set1_epi8(static_cast<char>(probes_[i].match.wanted));
        }
#endif
    }

#if defined(__SSE2__)
    // Whether `search` occurs at a position in [0, lastStart] of a short text at `bytes`: 16
    // positions to a test, the last test over the last 16 positions, so that no load reaches
    // past the text; a text of fewer positions is tested byte by byte.
    bool AnyInShort(const unsigned char* bytes, std::size_t lastStart, std::string_view search) const {
        if (lastStart < 15) return AnyByByte(bytes, lastStart, search);
        const std::size_t lastGroup = lastStart - 15;
        if (everyByteProbed_) {
            // Every candidate is a hit: the groups are tested without a branch on what they hold,
            // and a text of up to 47 positions, as most are, in three tests whatever its length.
            if (lastStart <= 47)
                return (Mask16(bytes) | Mask16(bytes + std::min<std::size_t>(16, lastGroup)) |
                        Mask16(bytes + lastGroup)) != 0;
            std::uint32_t found = 0;
            for (std::size_t at = 0;; at = std::min(at + 16, lastGroup)) {
                found |= Mask16(bytes + at);
                if (at == lastGroup) return found != 0;
            }
        }
        for (std::size_t at = 0;; at = std::min(at + 16, lastGroup)) {
            for (std::uint32_t found = Mask16(bytes + at); found != 0; found &= found - 1)
                if (EqualNoCase(bytes + at + std::countr_zero(found), search)) return true;
            if (at == lastGroup) return false;
        }
    }
#else
    bool AnyInShort(const unsigned char* bytes, std::size_t lastStart, std::string_view search) const {
        return AnyByByte(bytes, lastStart, search);
    }
#endif

    // Hands each candidate in [from, lastStart] to `take`, in order: take(at) returns where to
    // go on from, past `at`, or kNone to stop.
    template <class Take>
    void Each(const unsigned char* bytes, std::size_t from, std::size_t lastStart, Take&& take) const {
#if defined(MURVO_SEARCH_AVX2)
        if (avx2_) return EachAvx2(bytes, from, lastStart, take);
#endif
        std::size_t at = from;
        while (at <= lastStart && lastStart - at >= kGroup - 1)
            if (!TakeGroup(GroupMask(bytes + at), at, take)) return;
        EachByByte(bytes, at, lastStart, take);
    }

private:
    static constexpr std::size_t kGroup = 64;

    // Hands the candidates of the group at `at`, bit i set for position at + i, to `take`,
    // and moves `at` to where the search goes on; false when `take` stopped it.
    template <class Take>
    static bool TakeGroup(std::uint64_t found, std::size_t& at, Take& take) {
        while (found != 0) {
            const std::size_t resume = take(at + static_cast<std::size_t>(std::countr_zero(found)));
            if (resume == kNone) return false;
            if (resume - at >= kGroup) {
                at = resume;
                return true;
            }
            found &= ~std::uint64_t{0} << (resume - at);
        }
        at += kGroup;
        return true;
    }

    bool Matches(const unsigned char* at) const {
        for (const Probe& probe : probes_)
            if (!probe.match(at[probe.offset])) return false;
        return true;
    }

    bool AnyByByte(const unsigned char* bytes, std::size_t lastStart, std::string_view search) const {
        for (std::size_t at = 0; at <= lastStart; ++at)
            if (Matches(bytes + at) && EqualNoCase(bytes + at, search)) return true;
        return false;
    }

    // The last positions, fewer than a group, one by one.
    template <class Take>
    void EachByByte(const unsigned char* bytes, std::size_t at, std::size_t lastStart, Take& take) const {
        while (at <= lastStart) {
            if (!Matches(bytes + at)) {
                ++at;
            } else if (at = take(at); at == kNone) {
                return;
            }
        }
    }

#if defined(MURVO_SEARCH_AVX2)
    // Each, 32 positions to an instruction.
    template <class Take>
    MURVO_TARGET_AVX2 void EachAvx2(const unsigned char* bytes, std::size_t from, std::size_t lastStart,
                                    Take& take) const {
        __m256i masks[kProbes];
        __m256i wanted[kProbes];
        for (std::size_t i = 0; i < kProbes; ++i) {
            masks[i] = _mm256_set1_epi8(static_cast<char>(probes_[i].match.mask));
            wanted[i] = _mm256_set1_epi8(static_cast<char>(probes_[i].match.wanted));
        }
        std::size_t at = from;
        while (at <= lastStart && lastStart - at >= kGroup - 1) {
            std::uint64_t found = 0;
            for (std::size_t part = 0; part < kGroup; part += 32) {
                __m256i all = _mm256_set1_epi8(-1);
                for (std::size_t i = 0; i < kProbes; ++i) {
                    const auto* probed = reinterpret_cast<const __m256i*>(bytes + at + part + probes_[i].offset);
                    all = _mm256_and_si256(
                        all, _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(probed), masks[i]), wanted[i]));
                }
                found |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(all))) << part;
            }
            if (!TakeGroup(found, at, take)) return;
        }
        EachByByte(bytes, at, lastStart, take);
    }
#endif

#if defined(__SSE2__)
    // Bit i set when position i of the 16 at `part` is a candidate.
    std::uint32_t Mask16(const unsigned char* part) const {
        __m128i all = _mm_set1_epi8(-1);
        for (std::size_t i = 0; i < kProbes; ++i) {
            const auto* probed = reinterpret_cast<const __m128i*>(part + probes_[i].offset);
            all = _mm_and_si128(all, _mm_cmpeq_epi8(_mm_or_si128(_mm_loadu_si128(probed), masks16_[i]), wanted16_[i]));
        }
        return static_cast<unsigned>(_mm_movemask_epi8(all));
    }

    // Bit i set when position i of the group is a candidate.
    std::uint64_t GroupMask(const unsigned char* group) const {
        std::uint64_t found = 0;
        for (std::size_t part = 0; part < kGroup; part += 16) found |= std::uint64_t{Mask16(group + part)} << part;
        return found;
    }
#else
    // The byte `byte` in every byte of a word.
    static constexpr std::uint64_t Spread(unsigned char byte) { return byte * 0x0101010101010101ull; }

    // Bit i set when position i of the group is a candidate.
    std::uint64_t GroupMask(const unsigned char* group) const {
        static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
        std::uint64_t found = 0;
        for (std::size_t part = 0; part < kGroup; part += 8) {
            // Zero in exactly the bytes where every probe matches.
            std::uint64_t difference = 0;
            for (const Probe& probe : probes_) {
                std::uint64_t word = 0;
                std::memcpy(&word, group + part + probe.offset, 8);
                difference |= (word | Spread(probe.match.mask)) ^ Spread(probe.match.wanted);
            }
            constexpr std::uint64_t kLow7 = Spread(0x7F);
            // The top bit of each zero byte, without the borrows of the shorter trick.
            const std::uint64_t zeros = ~(((difference & kLow7) + kLow7) | difference | kLow7);
            // Bit 8j + 7 of a little-endian word is position j's; a big-endian word has them
            // the other way round.
            for (std::uint64_t bits = zeros; bits != 0; bits &= bits - 1) {
                const int bit = std::countr_zero(bits);
                const int byte = std::endian::native == std::endian::little ? bit / 8 : 7 - bit / 8;
                found |= std::uint64_t{1} << (part + static_cast<std::size_t>(byte));
            }
        }
        return found;
    }
#endif

    static constexpr std::size_t kProbes = 3;
    struct Probe {
        ByteMatch match{'\0'};
        std::size_t offset = 0;
    };
    std::array<Probe, kProbes> probes_;
    // Whether the probes test every byte of the search text (a text of at most three bytes),
    // so that a candidate is a hit.
    bool everyByteProbed_ = false;
#if defined(__SSE2__)
    // Each probe's mask and wanted byte in every byte of a vector.
    __m128i masks16_[kProbes] = {};
    __m128i wanted16_[kProbes] = {};
#endif
#if defined(MURVO_SEARCH_AVX2)
    bool avx2_ = MachineHasAvx2();
#endif
};

// Texts with fewer positions for the search text than this are compared position by position.
constexpr std::size_t kShortCell = 128;

const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// Whether texts contain one search text (not empty), as ContainsNoCase compares: made once for
// a search of many texts.
class TextFinder {
public:
    explicit TextFinder(std::string_view search) : search_(search), candidates_(search) {}

    bool In(std::string_view text) const {
        if (text.size() < search_.size()) return false;
        const std::size_t lastStart = text.size() - search_.size();
        if (lastStart < kShortCell) return candidates_.AnyInShort(Bytes(text), lastStart, search_);
        return InLong(text, lastStart);
    }

private:
    // In, for a text of more positions than a short one.
    bool InLong(std::string_view text, std::size_t lastStart) const;

    std::string_view search_;
    Candidates candidates_;
};

// Rows are searched in blocks of this many, so that a hit near the start stops the walk early.
constexpr std::int64_t kBlockRows = 4096;
// Texts that lie in memory one after another, this many bytes apart at most, are scanned as
// one run; a hit in the bytes between them or across two of them does not count.
constexpr std::uintptr_t kLargestGap = 64;

// The rows a scan walks, by position in the walk: every row of the table, or the rows of a list
// in ascending order.
struct EveryRow {
    std::int64_t operator[](std::int64_t position) const { return position; }
};
struct ListedRows {
    const std::vector<int>& rows;
    std::int64_t operator[](std::int64_t position) const { return rows[static_cast<std::size_t>(position)]; }
};

// Scans runs of texts laid out one after another in memory in one sweep each, so that short
// texts cost no more than their bytes. Positions are places in the walk `Rows` gives.
template <class Rows>
class BlockScan {
public:
    BlockScan(const StringTable& table, Rows rows, int column, std::string_view search)
        : table_(table), rows_(rows), column_(column), search_(search), candidates_(search) {}

    // Hands each position in [from, to] whose text contains the search text to `hit`, in
    // order, until hit(position) returns false; false when it did.
    template <class Hit>
    bool Each(std::int64_t from, std::int64_t to, Hit&& hit) const {
        std::int64_t runFirst = -1;
        std::int64_t runLast = -1;
        std::uintptr_t runEnd = 0;
        for (std::int64_t position = from; position <= to; ++position) {
            const std::string_view text = Text(position);
            if (text.size() < search_.size()) continue;
            // One unsigned comparison finds a text before the run's end or far past it.
            const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
            if (begin - runEnd > kLargestGap) {
                if (runFirst >= 0 && !ScanRun(runFirst, runLast, hit)) return false;
                runFirst = position;
            }
            runLast = position;
            runEnd = begin + text.size();
        }
        return runFirst < 0 || ScanRun(runFirst, runLast, hit);
    }

    // The first (or, with `last`, the last) position in [from, to] whose text contains the
    // search text; -1 when there is none.
    std::int64_t Find(std::int64_t from, std::int64_t to, bool last) const {
        std::int64_t found = -1;
        Each(from, to, [&](std::int64_t position) {
            found = position;
            return last;
        });
        return found;
    }

private:
    std::string_view Text(std::int64_t position) const {
        return table_.PeekItemText(static_cast<int>(rows_[position]), column_);
    }

    // Hands the positions of the run [first, last] whose texts contain the search text to
    // `hit`; false when it stopped. The texts in the run that the search text fits in lie in
    // memory in the walk's order.
    template <class Hit>
    bool ScanRun(std::int64_t first, std::int64_t last, Hit& hit) const {
        const std::size_t m = search_.size();
        const unsigned char* base = Bytes(Text(first));
        const std::string_view lastText = Text(last);
        const std::size_t lastStart = static_cast<std::size_t>(Bytes(lastText) + lastText.size() - base) - m;
        bool going = true;
        std::int64_t position = first;
        std::string_view text = Text(position);
        const auto offsetOf = [&](std::string_view t) { return static_cast<std::size_t>(Bytes(t) - base); };
        candidates_.Each(base, 0, lastStart, [&](std::size_t at) {
            // The first text that reaches as far as a hit at `at` would: no earlier one can
            // hold a hit at or after it.
            while (text.size() < m || offsetOf(text) + text.size() < at + m) text = Text(++position);
            if (at < offsetOf(text)) return offsetOf(text);
            if (!EqualNoCase(base + at, search_)) return at + 1;
            going = hit(position);
            if (!going || position == last) return kNone;
            do text = Text(++position);
            while (text.size() < m);
            return offsetOf(text);
        });
        return going;
    }

    const StringTable& table_;
    Rows rows_;
    int column_;
    std::string_view search_;
    Candidates candidates_;
};

bool IsColumn(int column) { return column == StringTable::kIdColumn || column == StringTable::kValueColumn; }

// The first (down) or the last position in [first, last] of the walk `rows` whose `column`
// text contains `search`; -1 when there is none. The walk goes in blocks of rows, so that a
// hit near its start ends it early.
template <class Rows>
std::int64_t FindPosition(const StringTable& table, Rows rows, int column, std::string_view search, std::int64_t first,
                          std::int64_t last, bool down) {
    if (first > last || !IsColumn(column)) return -1;
    if (search.empty()) return down ? first : last;
    const BlockScan<Rows> scan(table, rows, column, search);
    if (down) {
        for (std::int64_t from = first; from <= last; from += kBlockRows)
            if (const std::int64_t hit = scan.Find(from, std::min(last, from + kBlockRows - 1), false); hit >= 0)
                return hit;
        return -1;
    }
    for (std::int64_t to = last; to >= first; to -= kBlockRows)
        if (const std::int64_t hit = scan.Find(std::max(first, to - kBlockRows + 1), to, true); hit >= 0) return hit;
    return -1;
}

// A walk at least this long is split into parts scanned side by side, at most this many; a list
// of rows, each read on its own, is split from a shorter length.
constexpr std::int64_t kRowsPerPart = 1 << 17;
constexpr std::int64_t kListedRowsPerPart = 1 << 14;
// Each thread takes this many pieces of a walk on average.
constexpr std::int64_t kPiecesPerThread = 8;
constexpr unsigned kMostParts = 8;
// IDs that hold the text in more than one row in this many spare their Values the scan.
constexpr std::size_t kDenseList = 8;

// The rows at positions [from, to] of the walk `rows` whose ID or Value contains `search`, in
// order.
template <class Rows>
std::vector<int> RowsContaining(const StringTable& table, Rows rows, std::int64_t from, std::int64_t to,
                                std::string_view search) {
    std::vector<int> found;
    if (search.empty()) {
        found.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from + 1)));
        for (std::int64_t position = from; position <= to; ++position)
            found.push_back(static_cast<int>(rows[position]));
        return found;
    }
    std::vector<int> idHits;
    BlockScan<Rows>(table, rows, StringTable::kIdColumn, search).Each(from, to, [&](std::int64_t position) {
        idHits.push_back(static_cast<int>(rows[position]));
        return true;
    });
    std::vector<int> valueHits;
    if (idHits.size() * kDenseList <= static_cast<std::size_t>(to - from + 1)) {
        // Few IDs hold it: every Value is scanned, and a row found twice counts once.
        BlockScan<Rows>(table, rows, StringTable::kValueColumn, search).Each(from, to, [&](std::int64_t position) {
            valueHits.push_back(static_cast<int>(rows[position]));
            return true;
        });
        found.reserve(idHits.size() + valueHits.size());
        std::set_union(idHits.begin(), idHits.end(), valueHits.begin(), valueHits.end(), std::back_inserter(found));
        return found;
    }
    // Most IDs hold it: only the Values of the other rows are scanned.
    std::vector<int> others;
    auto idHit = idHits.begin();
    for (std::int64_t position = from; position <= to; ++position) {
        const auto row = static_cast<int>(rows[position]);
        if (idHit != idHits.end() && *idHit == row) ++idHit;
        else others.push_back(row);
    }
    BlockScan<ListedRows>(table, ListedRows{others}, StringTable::kValueColumn, search)
        .Each(0, static_cast<std::int64_t>(others.size()) - 1, [&](std::int64_t position) {
            valueHits.push_back(others[static_cast<std::size_t>(position)]);
            return true;
        });
    found.resize(idHits.size() + valueHits.size());
    std::merge(idHits.begin(), idHits.end(), valueHits.begin(), valueHits.end(), found.begin());
    return found;
}

bool TextFinder::InLong(std::string_view text, std::size_t lastStart) const {
    bool found = false;
    candidates_.Each(Bytes(text), 0, lastStart, [&](std::size_t at) {
        found = EqualNoCase(Bytes(text) + at, search_);
        return found ? kNone : at + 1;
    });
    return found;
}

// The rows at positions [from, to] of `rows` whose Value or ID contains the search text, in
// order. Each row's texts are tested in turn, so that rows scattered over the table cost only
// their own bytes.
std::vector<int> ListedRowsContaining(const StringTable& table, const std::vector<int>& rows, std::int64_t from,
                                      std::int64_t to, const TextFinder& finder) {
    // Every row is written and counted only when it holds the text: whether it does is no branch
    // for the processor to guess.
    std::vector<int> found(static_cast<std::size_t>(std::max<std::int64_t>(0, to - from + 1)));
    std::size_t count = 0;
    for (std::int64_t position = from; position <= to; ++position) {
        const int row = rows[static_cast<std::size_t>(position)];
        found[count] = row;
        // Both texts are tested and the results or-ed as numbers, so that no branch waits on the first.
        const unsigned inValue = finder.In(table.PeekItemText(row, StringTable::kValueColumn)) ? 1U : 0U;
        const unsigned inId = finder.In(table.PeekItemText(row, StringTable::kIdColumn)) ? 1U : 0U;
        count += inValue | inId;
    }
    found.resize(count);
    return found;
}

// The rows that find(from, to) gives for the positions [from, to] of a walk `count` long, joined
// in order. A walk of at least `rowsPerPart` rows is scanned by threads at the same time, since
// the table does not change while they read it: in more pieces than threads, each piece taken
// by the next thread free, so that a thread the system runs late holds up little.
template <class Find>
std::vector<int> FoundInParts(std::int64_t count, std::int64_t rowsPerPart, const Find& find) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto threads = static_cast<std::int64_t>(
        std::clamp<std::int64_t>(count / rowsPerPart, 1, std::min<std::int64_t>(cores, kMostParts)));
    if (threads == 1) return find(0, count - 1);
    const std::int64_t pieces = threads * kPiecesPerThread;
    std::vector<std::vector<int>> found(static_cast<std::size_t>(pieces));
    std::atomic<std::int64_t> next{0};
    const auto scan = [&] {
        for (std::int64_t piece = next++; piece < pieces; piece = next++)
            found[static_cast<std::size_t>(piece)] = find(count * piece / pieces, count * (piece + 1) / pieces - 1);
    };
    InParts(static_cast<std::size_t>(threads), [&](std::size_t) { scan(); });
    std::size_t total = 0;
    for (const std::vector<int>& piece : found) total += piece.size();
    std::vector<int> joined;
    joined.reserve(total);
    for (const std::vector<int>& piece : found) joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

}  // namespace

bool ContainsNoCase(std::string_view search, std::string_view cell) {
    return search.empty() || TextFinder(search).In(cell);
}

std::int64_t FindRow(const StringTable& table, int column, std::string_view search, std::int64_t current,
                     SearchDirection direction, std::int64_t count) {
    const bool down = direction == SearchDirection::kDown;
    const std::int64_t start = down ? current + 1 : std::min(current - 1, count - 1);
    if (start < 0 || start >= count) return -1;
    // Every text holds the empty text, even that of a row that does not exist.
    if (search.empty()) return start;
    // Rows that do not exist hold no other text.
    const std::int64_t end = std::min<std::int64_t>(count, table.GetItemCount());
    return down ? FindPosition(table, EveryRow{}, column, search, start, end - 1, true)
                : FindPosition(table, EveryRow{}, column, search, 0, std::min(start, end - 1), false);
}

std::int64_t FindRowAmong(const StringTable& table, const std::vector<int>& rows, int column, std::string_view search,
                          std::int64_t current, SearchDirection direction, std::int64_t count) {
    const bool down = direction == SearchDirection::kDown;
    const std::int64_t limit = std::min<std::int64_t>(count, table.GetItemCount());
    const auto positionOf = [&](std::int64_t row) {
        return static_cast<std::int64_t>(std::lower_bound(rows.begin(), rows.end(), row) - rows.begin());
    };
    // Down: the listed rows after `current` and before the limit; up: those before both.
    const std::int64_t first = down ? positionOf(current + 1) : 0;
    const std::int64_t last = positionOf(down ? limit : std::min(current, limit)) - 1;
    const std::int64_t hit = FindPosition(table, ListedRows{rows}, column, search, first, last, down);
    return hit < 0 ? -1 : rows[static_cast<std::size_t>(hit)];
}

std::vector<int> FilterRows(const StringTable& table, std::string_view search) {
    return FoundInParts(table.GetItemCount(), kRowsPerPart, [&](std::int64_t from, std::int64_t to) {
        return RowsContaining(table, EveryRow{}, from, to, search);
    });
}

std::vector<int> FilterRows(const StringTable& table, std::string_view search, const std::vector<int>& among) {
    if (search.empty()) return among;
    const TextFinder finder(search);
    return FoundInParts(
        static_cast<std::int64_t>(among.size()), kListedRowsPerPart,
        [&](std::int64_t from, std::int64_t to) { return ListedRowsContaining(table, among, from, to, finder); });
}

}  // namespace murvo
