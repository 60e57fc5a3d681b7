// SPDX-License-Identifier: GPL-3.0-or-later
#include "Suggestions.h"

#include <algorithm>
#include <limits>
#include <queue>
#include <utility>

#include "Markup.h"
#include "Parts.h"

namespace murvo::exchange {

namespace {

constexpr std::uint16_t kLeftOut = std::numeric_limits<std::uint16_t>::max();
static_assert(SuggestionIndex::kLongestText < kLeftOut);
// Trigrams are hashed into this many buckets: few enough for a small table of starts, many
// enough that the trigrams of a language's texts seldom share one. Two trigrams in a bucket
// only make a row look more alike than it is, which its exact similarity then settles.
constexpr int kBucketBits = 18;
constexpr std::size_t kBuckets = std::size_t{1} << kBucketBits;
constexpr std::size_t kTrigram = 3;

// The bucket of the trigram at `at`.
std::uint32_t BucketAt(std::string_view text, std::size_t at) {
    const std::uint32_t trigram = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at])) << 16 |
                                  static_cast<std::uint32_t>(static_cast<unsigned char>(text[at + 1])) << 8 |
                                  static_cast<unsigned char>(text[at + 2]);
    return (trigram * 2654435761u) >> (32 - kBucketBits);
}

// The buckets of the trigrams of `text`, each once, in rising order.
void BucketsOf(std::string_view text, std::vector<std::uint32_t>& buckets) {
    buckets.clear();
    for (std::size_t i = 0; i + kTrigram <= text.size(); ++i) buckets.push_back(BucketAt(text, i));
    std::sort(buckets.begin(), buckets.end());
    buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
}

// The same buckets in any order, for many texts one after another: `seen` (one entry per
// bucket) remembers the last text that named each, `text` being number `textNumber`.
void BucketsOf(std::string_view text, int textNumber, std::vector<int>& seen, std::vector<std::uint32_t>& buckets) {
    buckets.clear();
    for (std::size_t i = 0; i + kTrigram <= text.size(); ++i) {
        const std::uint32_t bucket = BucketAt(text, i);
        if (std::exchange(seen[bucket], textNumber) != textNumber) buckets.push_back(bucket);
    }
}

// The most edits a text of `length` (the longer of the two) may be from another to be alike
// enough: 1 - edits / length >= 3/4.
std::size_t MostEdits(std::size_t length) { return length / 4; }

// A text whose edit distance to a fixed one is computed for many texts, 64 of its bytes at a
// time in the bits of a word (Myers' bit-vector algorithm, in blocks after Hyyrö).
class Pattern {
public:
    explicit Pattern(std::string_view text)
        : size_(text.size()),
          blocks_((text.size() + 63) / 64),
          matches_(256 * blocks_, 0),
          plus_(blocks_),
          minus_(blocks_) {
        for (std::size_t i = 0; i < size_; ++i)
            matches_[static_cast<unsigned char>(text[i]) * blocks_ + i / 64] |= std::uint64_t{1} << (i % 64);
    }

    // The edit distance from the pattern to `text`, or limit + 1 once it is sure to exceed limit.
    std::size_t DistanceTo(std::string_view text, std::size_t limit) {
        if (size_ == 0) return std::min(text.size(), limit + 1);
        // Column 0 of the distance table rises by one per row: every vertical difference is +1.
        std::fill(plus_.begin(), plus_.end(), ~std::uint64_t{0});
        std::fill(minus_.begin(), minus_.end(), 0);
        const int lastBit = static_cast<int>((size_ - 1) % 64);
        std::size_t score = size_;
        for (std::size_t column = 0; column < text.size(); ++column) {
            const std::uint64_t* match = &matches_[static_cast<unsigned char>(text[column]) * blocks_];
            // Row 0 rises by one per column.
            int carry = 1;
            for (std::size_t block = 0; block < blocks_; ++block)
                carry = Advance(block, match[block], carry, block + 1 == blocks_ ? lastBit : 63);
            score = static_cast<std::size_t>(static_cast<long long>(score) + carry);
            // Each column left can lower the distance by one at most.
            if (score > limit + (text.size() - 1 - column)) return limit + 1;
        }
        return score;
    }

private:
    // One column step of one block, given the horizontal difference entering at its top;
    // returns the one leaving at bit `outBit`.
    int Advance(std::size_t block, std::uint64_t match, int carryIn, int outBit) {
        const std::uint64_t plus = plus_[block];
        const std::uint64_t minus = minus_[block];
        const std::uint64_t carryNegative = carryIn < 0 ? 1 : 0;
        const std::uint64_t vertical = match | minus;
        match |= carryNegative;
        const std::uint64_t horizontal = (((match & plus) + plus) ^ plus) | match;
        std::uint64_t horizontalPlus = minus | ~(horizontal | plus);
        std::uint64_t horizontalMinus = plus & horizontal;
        const int carryOut =
            static_cast<int>((horizontalPlus >> outBit) & 1) - static_cast<int>((horizontalMinus >> outBit) & 1);
        horizontalPlus = horizontalPlus << 1 | (carryIn > 0 ? 1 : 0);
        horizontalMinus = horizontalMinus << 1 | carryNegative;
        plus_[block] = horizontalMinus | ~(vertical | horizontalPlus);
        minus_[block] = horizontalPlus & vertical;
        return carryOut;
    }

    std::size_t size_;
    std::size_t blocks_;
    // For each byte value, the bits of the pattern's positions that hold it.
    std::vector<std::uint64_t> matches_;
    // The vertical differences of the current column: +1 and -1 bits.
    std::vector<std::uint64_t> plus_;
    std::vector<std::uint64_t> minus_;
};

double SimilarityOf(std::size_t distance, std::size_t longer) {
    return longer == 0 ? 1.0 : 1.0 - static_cast<double>(distance) / static_cast<double>(longer);
}

// Alike rows in the order they are handed out: the most alike first, equal ones in row order.
struct LessAlike {
    bool operator()(const AlikeRow& a, const AlikeRow& b) const {
        return a.similarity != b.similarity ? a.similarity < b.similarity : a.row > b.row;
    }
};

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
    return Pattern(a).DistanceTo(b, std::max(a.size(), b.size()));
}

double Similarity(std::string_view a, std::string_view b) {
    return SimilarityOf(EditDistance(a, b), std::max(a.size(), b.size()));
}

SuggestionIndex::SuggestionIndex(const StringTable& table, Limits limits)
    : table_(table),
      limits_(limits),
      rows_(static_cast<std::size_t>(table.GetItemCount()), RowState{kLeftOut, 0}),
      rowsOfLength_(kLongestText + 2, 0),
      bucketStart_(kBuckets + 1, 0) {
    const std::size_t rows = rows_.size();
    const std::size_t parts = PartsFor(rows);
    const auto valueOf = [&table](int row) { return table.PeekItemText(row, StringTable::kValueColumn); };
    // Each row's length.
    InParts(parts, [&](std::size_t part) {
        std::string tagged;
        for (std::size_t row = rows * part / parts; row < rows * (part + 1) / parts; ++row) {
            CodesToTags(valueOf(static_cast<int>(row)), tagged);
            const std::size_t length = tagged.size();
            if (length <= kLongestText) rows_[row].length = static_cast<std::uint16_t>(length);
        }
    });
    for (const RowState& row : rows_)
        if (row.length != kLeftOut) ++rowsOfLength_[row.length + 1u];
    for (std::size_t i = 1; i < rowsOfLength_.size(); ++i) rowsOfLength_[i] += rowsOfLength_[i - 1];
    rowsByLength_.resize(rowsOfLength_.back());
    std::vector<std::size_t> next(rowsOfLength_.begin(), rowsOfLength_.end() - 1);
    for (std::size_t row = 0; row < rows; ++row)
        if (rows_[row].length != kLeftOut) rowsByLength_[next[rows_[row].length]++] = static_cast<int>(row);

    // The rows by length are split into parts; each part's rows go into each bucket after those
    // of the parts before, so that every bucket's rows stay in the order of their lengths.
    const std::size_t indexed = rowsByLength_.size();
    const auto forEachRowOf = [&](std::size_t part, const auto& place) {
        std::vector<std::uint32_t> buckets;
        std::vector<int> seen(kBuckets, -1);
        std::string tagged;
        for (std::size_t i = indexed * part / parts; i < indexed * (part + 1) / parts; ++i) {
            const int row = rowsByLength_[i];
            CodesToTags(valueOf(row), tagged);
            BucketsOf(tagged, row, seen, buckets);
            for (const std::uint32_t bucket : buckets) place(bucket, row);
        }
    };
    std::vector<std::vector<std::size_t>> counts(parts, std::vector<std::size_t>(kBuckets, 0));
    InParts(parts, [&](std::size_t part) {
        std::vector<std::size_t>& count = counts[part];
        forEachRowOf(part, [&count](std::uint32_t bucket, int) { ++count[bucket]; });
    });
    // counts[part][bucket] becomes where the part's first row of the bucket goes.
    std::size_t total = 0;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        bucketStart_[bucket] = total;
        for (std::size_t part = 0; part < parts; ++part) total += std::exchange(counts[part][bucket], total);
    }
    bucketStart_[kBuckets] = total;
    postings_.resize(total);
    InParts(parts, [&](std::size_t part) {
        std::vector<std::size_t>& place = counts[part];
        forEachRowOf(part, [&](std::uint32_t bucket, int row) { postings_[place[bucket]++] = row; });
    });
}

std::pair<std::size_t, std::size_t> SuggestionIndex::PostingsWithin(std::uint32_t bucket, std::size_t shortest,
                                                                    std::size_t longest) const {
    const auto begin = postings_.begin() + static_cast<std::ptrdiff_t>(bucketStart_[bucket]);
    const auto end = postings_.begin() + static_cast<std::ptrdiff_t>(bucketStart_[bucket + 1]);
    const auto lengthOf = [this](int row) { return rows_[static_cast<std::size_t>(row)].length; };
    const auto first = std::partition_point(begin, end, [&](int row) { return lengthOf(row) < shortest; });
    const auto last = std::partition_point(first, end, [&](int row) { return lengthOf(row) <= longest; });
    return {static_cast<std::size_t>(first - postings_.begin()), static_cast<std::size_t>(last - postings_.begin())};
}

void SuggestionIndex::KeepMostShared(std::vector<Candidate>& candidates) const {
    const std::size_t most = limits_.mostCandidates;
    if (candidates.size() <= most) return;
    // How many candidates have each rank; the lowest rank kept whole.
    std::vector<std::size_t> ranked;
    for (const Candidate& candidate : candidates) {
        if (candidate.rank >= ranked.size()) ranked.resize(candidate.rank + 1u, 0);
        ++ranked[candidate.rank];
    }
    std::size_t lowest = ranked.size();
    std::size_t kept = 0;
    while (lowest > 0 && kept + ranked[lowest - 1] <= most) kept += ranked[--lowest];
    // Of the rank below, those that can be the most alike fill the places left.
    const auto likelier = [](const Candidate& a, const Candidate& b) {
        return a.bound != b.bound ? a.bound > b.bound : a.row < b.row;
    };
    const auto keptWhole = std::partition(candidates.begin(), candidates.end(),
                                          [&](const Candidate& candidate) { return candidate.rank >= lowest; });
    const auto below = std::partition(keptWhole, candidates.end(),
                                      [&](const Candidate& candidate) { return candidate.rank + 1 == lowest; });
    const auto places = static_cast<std::ptrdiff_t>(most - kept);
    if (below - keptWhole > places) std::nth_element(keptWhole, keptWhole + places, below, likelier);
    candidates.erase(keptWhole + std::min(places, below - keptWhole), candidates.end());
}

std::vector<SuggestionIndex::Candidate> SuggestionIndex::CandidatesFor(std::string_view tagged) const {
    const std::size_t length = tagged.size();
    if (length == 0 || length > kLongestText) return {};
    // Lengths alike enough: the shorter at least 3/4 of the longer.
    const std::size_t shortest = (3 * length + 3) / 4;
    const std::size_t longest = std::min(4 * length / 3, kLongestText);
    std::vector<std::uint32_t> buckets;
    BucketsOf(tagged, buckets);
    const auto trigrams = static_cast<long long>(buckets.size());

    // Each edit breaks at most three of the query's trigrams, an insertion two; a row of length
    // m within the edits allowed shares at least this many of the query's trigram buckets.
    const auto leastShared = [&](std::size_t m) {
        const auto edits = static_cast<long long>(MostEdits(std::max(length, m)));
        const auto insertions = static_cast<long long>(m > length ? m - length : 0);
        return trigrams - 3 * edits + insertions;
    };
    // Most alike a row of length m sharing `shared` buckets can be: it needs at least as many
    // edits as the buckets it lacks ask for, and as the lengths differ by.
    const auto bound = [&](std::size_t m, long long shared) {
        const auto insertions = static_cast<long long>(m > length ? m - length : 0);
        const long long byTrigrams = (trigrams - shared + insertions + 2) / 3;
        const auto byLength = static_cast<long long>(m > length ? m - length : length - m);
        return SimilarityOf(static_cast<std::size_t>(std::max(byTrigrams, byLength)), std::max(length, m));
    };

    // Rows whose length lets them share no trigram are read one by one; the others are found by
    // the trigrams they share.
    const auto readOneByOne = [&](std::size_t m) { return leastShared(m) < 1; };
    long long fewestShared = trigrams;
    for (std::size_t m = shortest; m <= longest; ++m)
        if (!readOneByOne(m)) fewestShared = std::min(fewestShared, leastShared(m));

    // The buckets' rows, the rarest bucket first. A row sharing enough buckets holds one of the
    // first (trigrams - fewestShared + 1): after them, the commoner buckets only count for rows
    // already found. Past the most postings a query reads, the commonest buckets are not read:
    // each is counted as shared by every row found, and a row that holds none of the buckets read
    // is not found.
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (const std::uint32_t bucket : buckets) ranges.push_back(PostingsWithin(bucket, shortest, longest));
    std::sort(ranges.begin(), ranges.end(),
              [](const auto& a, const auto& b) { return a.second - a.first < b.second - b.first; });
    const auto opening = static_cast<std::size_t>(trigrams - fewestShared + 1);
    std::vector<int>& found = found_;
    found.clear();
    std::size_t read = 0;
    long long unread = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        const auto [first, last] = ranges[i];
        if (i > 0 && read + (last - first) > limits_.mostPostings) {
            unread = static_cast<long long>(ranges.size() - i);
            break;
        }
        read += last - first;
        if (i < opening) {
            for (std::size_t p = first; p < last; ++p)
                if (rows_[static_cast<std::size_t>(postings_[p])].shared++ == 0) found.push_back(postings_[p]);
        } else {
            for (std::size_t p = first; p < last; ++p) {
                std::uint16_t& count = rows_[static_cast<std::size_t>(postings_[p])].shared;
                count = static_cast<std::uint16_t>(count + (count != 0 ? 1 : 0));
            }
        }
    }
    // A row found holds the buckets counted and at most the unread ones; a row not found holds
    // none of the opening buckets read, and may hold any of the others.
    const auto openingRead =
        static_cast<long long>(std::min(opening, ranges.size() - static_cast<std::size_t>(unread)));
    const auto mostShared = [&](int row) {
        const long long counted = rows_[static_cast<std::size_t>(row)].shared;
        return counted == 0 ? trigrams - openingRead : std::min(trigrams, counted + unread);
    };

    std::vector<Candidate> candidates;
    candidates.reserve(found.size());
    for (const int row : found) {
        const std::size_t m = rows_[static_cast<std::size_t>(row)].length;
        if (readOneByOne(m) || mostShared(row) < leastShared(m)) continue;
        const double most = bound(m, mostShared(row));
        if (most >= kLeastSimilarity) candidates.push_back({row, most, rows_[static_cast<std::size_t>(row)].shared});
    }
    // The identical texts among those read one by one, of the query's own length, are known at
    // once and kept first.
    const std::string codes = TagsToCodes(tagged);
    const auto identical = static_cast<std::uint32_t>(trigrams + 1);
    for (std::size_t m = shortest; m <= longest; ++m) {
        if (!readOneByOne(m)) continue;
        for (std::size_t i = rowsOfLength_[m]; i < rowsOfLength_[m + 1]; ++i) {
            const int row = rowsByLength_[i];
            const bool same = m == length && table_.PeekItemText(row, StringTable::kValueColumn) == codes;
            candidates.push_back(
                {row, bound(m, mostShared(row)), same ? identical : rows_[static_cast<std::size_t>(row)].shared});
        }
    }
    for (const int row : found) rows_[static_cast<std::size_t>(row)].shared = 0;
    KeepMostShared(candidates);
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        return a.bound != b.bound ? a.bound > b.bound : a.row < b.row;
    });
    return candidates;
}

void SuggestionIndex::VisitAlike(std::string_view tagged, const std::function<bool(const AlikeRow&)>& take) const {
    const std::vector<Candidate> candidates = CandidatesFor(tagged);
    if (candidates.empty()) return;
    Pattern pattern(tagged);
    // Rows checked, handed out once no row left to check can be more alike.
    std::priority_queue<AlikeRow, std::vector<AlikeRow>, LessAlike> alike;
    // Each candidate's tag form in turn, in memory that the longest of them has grown.
    std::string text;
    for (const Candidate& candidate : candidates) {
        while (!alike.empty() && alike.top().similarity > candidate.bound) {
            if (!take(alike.top())) return;
            alike.pop();
        }
        CodesToTags(table_.PeekItemText(candidate.row, StringTable::kValueColumn), text);
        const std::size_t longer = std::max(text.size(), tagged.size());
        const std::size_t distance = pattern.DistanceTo(text, MostEdits(longer));
        if (distance <= MostEdits(longer)) alike.push({candidate.row, SimilarityOf(distance, longer)});
    }
    for (; !alike.empty(); alike.pop())
        if (!take(alike.top())) return;
}

std::vector<AlikeRow> SuggestionIndex::FindAlike(std::string_view tagged, std::size_t limit) const {
    std::vector<AlikeRow> rows;
    if (limit == 0) return rows;
    VisitAlike(tagged, [&](const AlikeRow& row) {
        rows.push_back(row);
        return rows.size() < limit;
    });
    return rows;
}

std::vector<Suggestion> SuggestionsFor(const SuggestionIndex& index, const ReferenceTable& reference,
                                       const StringTable& table, std::string_view source, int currentRow) {
    std::vector<Suggestion> suggestions;
    index.VisitAlike(CodesToTags(source), [&](const AlikeRow& alike) {
        const int tableRow = reference.TableRowOf(alike.row);
        if (tableRow < 0 || tableRow == currentRow) return true;
        const std::string_view translation = table.PeekItemText(tableRow, StringTable::kValueColumn);
        if (!IsTranslated(translation, reference.ValueOf(alike.row))) return true;
        const bool seen = std::any_of(suggestions.begin(), suggestions.end(),
                                      [&](const Suggestion& earlier) { return earlier.translation == translation; });
        if (!seen) suggestions.push_back({tableRow, alike.similarity, std::string(translation)});
        return suggestions.size() < kMostSuggestions;
    });
    return suggestions;
}

}  // namespace murvo::exchange
