// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Suggestions from earlier translations: for a source text, the reference rows whose texts are
// most alike, and the translations the table already holds for them. Texts are compared in
// their tag form (the control codes as the Advanced Edit tags), as a translator reads them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ReferenceTable.h"
#include "StringTable.h"

namespace murvo::exchange {

// The fewest edits (insertions, deletions, substitutions of one byte) that turn `a` into `b`.
std::size_t EditDistance(std::string_view a, std::string_view b);

// How alike two texts are, from 0 to 1: one less the edit distance over the longer text's
// length, the measure translation memories show as a percentage. Two empty texts are alike (1).
double Similarity(std::string_view a, std::string_view b);

// Texts at least this alike are suggested.
inline constexpr double kLeastSimilarity = 0.75;
// At most this many suggestions are made for one entry.
inline constexpr std::size_t kMostSuggestions = 5;

struct AlikeRow {
    int row = -1;
    double similarity = 0;

    bool operator==(const AlikeRow&) const = default;
};

// The Values of a table in their tag form, indexed by their trigrams (three bytes in a row), so
// that the texts alike a given one are found without reading every text. The indexed rows are
// numbered in the order of their text's length (then row), and each trigram bucket holds the
// numbers of its rows in rising order, so that a query reads only the rows whose length can
// be alike enough. A bucket held by few rows keeps the gaps between its numbers in one to five
// bytes each; one held by many, a bit for every row.
class SuggestionIndex {
public:
    // Tag forms longer than this are left out of the index and find nothing: comparing two
    // such texts costs as much as reading thousands of short ones.
    static constexpr std::size_t kLongestText = 4096;
    // What a query may cost, so that the trigrams that nearly every text holds cannot make it
    // read every row.
    struct Limits {
        // At most this many postings (rows of its trigrams) are read, the rarest trigrams' first:
        // less time than reading every Value of a table of a million once.
        std::size_t mostPostings = 100000;
        // At most this many candidates are checked by their exact similarity: those sharing the
        // most trigrams with the query.
        std::size_t mostCandidates = 1000;
    };

    // Holds a reference to `table`, whose rows must not change while the index is in use. One
    // query at a time: a query counts in the index's own memory.
    explicit SuggestionIndex(const StringTable& table) : SuggestionIndex(table, Limits{}) {}
    SuggestionIndex(const StringTable& table, Limits limits);
    SuggestionIndex(const SuggestionIndex&) = delete;
    SuggestionIndex& operator=(const SuggestionIndex&) = delete;

    // Hands `take` the rows whose tagged Value is at least kLeastSimilarity alike `tagged`, the
    // most alike first (identical texts, then by similarity; equal ones in row order), until it
    // returns false. An empty text finds nothing. When the query's trigrams are so common that
    // the limits cut its work short, some alike rows may not be found; those found keep this
    // order and their exact similarity.
    void VisitAlike(std::string_view tagged, const std::function<bool(const AlikeRow&)>& take) const;
    // The first `limit` of those rows.
    std::vector<AlikeRow> FindAlike(std::string_view tagged, std::size_t limit) const;

    // The memory the index holds, in bytes.
    std::size_t MemoryBytes() const;

private:
    struct Candidate {
        int row;
        // Most alike it can be, from its length and the trigrams it shares with the query.
        double bound;
        // Those of the query's trigram buckets read that it holds; one more than all of them for
        // a text known to be the same.
        std::uint32_t rank;
    };
    // The numbers of one bucket's rows from `first` up to (not with) `end`: where they begin
    // among the bucket's, and how many there are.
    struct Postings {
        std::uint32_t bucket;
        std::uint32_t first;
        std::uint32_t end;
        std::size_t begin;
        std::size_t count;
    };
    // Keeps the most candidates a query may check: those of the highest rank, then the likeliest.
    void KeepMostShared(std::vector<Candidate>& candidates) const;
    // The rows that may be alike enough, each with its bound, the likeliest first.
    std::vector<Candidate> CandidatesFor(std::string_view tagged) const;
    // How many of `bucket`'s numbers lie below `number`.
    std::size_t CountBelow(std::uint32_t bucket, std::uint32_t number) const;
    Postings PostingsWithin(std::uint32_t bucket, std::uint32_t first, std::uint32_t end) const;
    // Hands `take` each number of `postings`, rising.
    template <class Take>
    void ForEach(const Postings& postings, const Take& take) const;

    const StringTable& table_;
    Limits limits_;
    struct NumberState {
        // The tag form's length.
        std::uint16_t length;
        // During a query, how many of its trigram buckets the row holds: beside the length, so
        // that reading both costs one memory access.
        mutable std::uint16_t shared;
    };
    // By number: each indexed row's state, and the row.
    std::vector<NumberState> numbers_;
    std::vector<int> rowsByLength_;
    // The first number of each length: the rows of length n are numbered from
    // rowsOfLength_[n] up to rowsOfLength_[n + 1].
    std::vector<std::uint32_t> rowsOfLength_;
    // During a query, the numbers that hold one of its buckets; kept for the next query's use.
    mutable std::vector<std::uint32_t> found_;

    // A bucket's numbers, in one of two forms. Gaps: the gap before each number less one (the
    // first counts from -1) as a variable-length integer (seven bits a byte, low bits first),
    // from gaps_[start] on; every 64th number, and where the gaps after it begin, in skips_
    // from skip on. Bits: one per number, from bits_[start] on (64 a word), and how many the
    // bucket holds before every eighth word and in all, in bitCounts_ from skip on.
    struct Bucket {
        std::uint64_t start : 63 = 0;
        std::uint64_t bits : 1 = 0;
        std::uint32_t count = 0;
        std::uint32_t skip = 0;
    };
    struct Skip {
        std::uint32_t number;
        std::uint32_t gapsAfter;
    };
    std::vector<Bucket> buckets_;
    std::vector<std::uint8_t> gaps_;
    std::vector<Skip> skips_;
    std::vector<std::uint64_t> bits_;
    std::vector<std::uint32_t> bitCounts_;
};

// A translation the table already holds for a source alike the current one.
struct Suggestion {
    int tableRow = -1;
    double similarity = 0;
    // The table row's Value (with its control codes).
    std::string translation;

    bool operator==(const Suggestion&) const = default;
};

// Up to kMostSuggestions translations for an entry whose source text is `source` (with its
// control codes): the translated rows of `table` (paired with `reference`, which `index` was
// built over) whose sources are most alike, the current row `currentRow` (or -1) left out, and
// each translation once, with the similarity of its likeliest source.
std::vector<Suggestion> SuggestionsFor(const SuggestionIndex& index, const ReferenceTable& reference,
                                       const StringTable& table, std::string_view source, int currentRow);

}  // namespace murvo::exchange
