// SPDX-License-Identifier: GPL-3.0-or-later
#include "Suggestions.h"

#include <algorithm>
#include <bit>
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

// A bucket's numbers in gaps keep every this many, so that a query starts near any number.
constexpr std::size_t kSkipStep = 64;
// A bucket's numbers in bits keep how many lie before every this many of its words.
constexpr std::size_t kWordsPerCount = 8;

// The bytes of a gap as a variable-length integer: seven bits a byte, the low ones first,
// the top bit set in every byte but the last.
std::uint32_t GapBytes(std::uint32_t gap) {
    return 1 + (gap >= 1u << 7) + (gap >= 1u << 14) + (gap >= 1u << 21) + (gap >= 1u << 28);
}

std::uint32_t PutGap(std::uint32_t gap, std::uint8_t* at) {
    std::uint32_t bytes = 0;
    for (; gap >= 0x80; gap >>= 7) at[bytes++] = static_cast<std::uint8_t>(gap | 0x80);
    at[bytes++] = static_cast<std::uint8_t>(gap);
    return bytes;
}

// The gap at `at`, moving `at` past it.
std::uint32_t TakeGap(const std::uint8_t*& at) {
    std::uint32_t gap = *at & 0x7F;
    for (int shift = 7; *at++ & 0x80; shift += 7) gap |= static_cast<std::uint32_t>(*at & 0x7F) << shift;
    return gap;
}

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
    : table_(table), limits_(limits), rowsOfLength_(kLongestText + 2, 0), buckets_(kBuckets) {
    const auto rows = static_cast<std::size_t>(table.GetItemCount());
    const std::size_t parts = PartsFor(rows);
    const auto valueOf = [&table](int row) { return table.PeekItemText(row, StringTable::kValueColumn); };
    // Each row's length.
    std::vector<std::uint16_t> lengths(rows, kLeftOut);
    InParts(parts, [&](std::size_t part) {
        std::string tagged;
        for (std::size_t row = rows * part / parts; row < rows * (part + 1) / parts; ++row) {
            CodesToTags(valueOf(static_cast<int>(row)), tagged);
            if (tagged.size() <= kLongestText) lengths[row] = static_cast<std::uint16_t>(tagged.size());
        }
    });
    for (const std::uint16_t length : lengths)
        if (length != kLeftOut) ++rowsOfLength_[length + 1u];
    for (std::size_t i = 1; i < rowsOfLength_.size(); ++i) rowsOfLength_[i] += rowsOfLength_[i - 1];
    const std::size_t indexed = rowsOfLength_.back();
    rowsByLength_.resize(indexed);
    numbers_.resize(indexed);
    {
        std::vector<std::uint32_t> next(rowsOfLength_.begin(), rowsOfLength_.end() - 1);
        for (std::size_t row = 0; row < rows; ++row) {
            if (lengths[row] == kLeftOut) continue;
            const std::uint32_t number = next[lengths[row]]++;
            rowsByLength_[number] = static_cast<int>(row);
            numbers_[number] = {lengths[row], 0};
        }
    }
    lengths = {};

    // The numbers are split into parts of whole bit words; each part's numbers go into each
    // bucket after those of the parts before. A first pass counts each part's numbers in each
    // bucket and the bytes of their gaps, the first gap left out: it depends on the part before.
    const auto partStart = [&](std::size_t part) { return indexed * part / parts / 64 * 64; };
    const auto forEachNumberOf = [&](std::size_t part, const auto& place) {
        std::vector<std::uint32_t> buckets;
        std::vector<int> seen(kBuckets, -1);
        std::string tagged;
        const std::size_t end = part + 1 == parts ? indexed : partStart(part + 1);
        for (std::size_t number = partStart(part); number < end; ++number) {
            CodesToTags(valueOf(rowsByLength_[number]), tagged);
            BucketsOf(tagged, static_cast<int>(number), seen, buckets);
            for (const std::uint32_t bucket : buckets) place(bucket, static_cast<std::uint32_t>(number));
        }
    };
    // For each part and bucket: how many numbers, the bytes of their gaps after the first, and
    // the first and the last number.
    struct PartBucket {
        std::uint32_t count = 0;
        std::uint32_t bytes = 0;
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    std::vector<std::vector<PartBucket>> counts(parts);
    InParts(parts, [&](std::size_t part) {
        std::vector<PartBucket>& count = counts[part];
        count.resize(kBuckets);
        forEachNumberOf(part, [&count](std::uint32_t bucket, std::uint32_t number) {
            PartBucket& in = count[bucket];
            if (in.count++ == 0) in.first = number;
            else in.bytes += GapBytes(number - in.last - 1);
            in.last = number;
        });
    });

    // Each bucket takes the smaller form; then each part's PartBucket becomes where the part
    // goes on in its bucket: its first number's place among the bucket's (count), the offset
    // of its first gap from the bucket's start (bytes), and the bucket's number before it (first).
    const std::size_t bitWords = (indexed + 63) / 64;
    const std::size_t bitCounts = (bitWords + kWordsPerCount - 1) / kWordsPerCount + 1;
    std::uint64_t gapBytes = 0;
    std::size_t skips = 0;
    std::size_t bitBuckets = 0;
    for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        std::uint64_t bytes = 0;
        std::uint32_t total = 0;
        std::int64_t before = -1;
        for (std::size_t part = 0; part < parts; ++part) {
            PartBucket& in = counts[part][bucket];
            if (in.count == 0) continue;
            const std::uint32_t count = in.count;
            const std::uint64_t partBytes = GapBytes(static_cast<std::uint32_t>(in.first - before - 1)) + in.bytes;
            const std::uint32_t last = in.last;
            in = {total, static_cast<std::uint32_t>(bytes), static_cast<std::uint32_t>(before), 0};
            bytes += partBytes;
            total += count;
            before = last;
        }
        Bucket& held = buckets_[bucket];
        held.count = total;
        if (total == 0) continue;
        const std::uint64_t asGaps = bytes + sizeof(Skip) * (total / kSkipStep + 1);
        const std::uint64_t asBits = 8 * bitWords + sizeof(std::uint32_t) * bitCounts;
        if (asBits < asGaps) {
            held.bits = 1;
            held.start = bitBuckets * bitWords;
            held.skip = static_cast<std::uint32_t>(bitBuckets * bitCounts);
            ++bitBuckets;
        } else {
            held.start = gapBytes;
            held.skip = static_cast<std::uint32_t>(skips);
            gapBytes += bytes;
            skips += (total + kSkipStep - 1) / kSkipStep;
        }
    }
    gaps_.resize(gapBytes);
    skips_.resize(skips);
    bits_.assign(bitBuckets * bitWords, 0);
    bitCounts_.resize(bitBuckets * bitCounts);
    InParts(parts, [&](std::size_t part) {
        std::vector<PartBucket>& place = counts[part];
        forEachNumberOf(part, [&](std::uint32_t bucket, std::uint32_t number) {
            const Bucket& held = buckets_[bucket];
            PartBucket& at = place[bucket];
            if (held.bits) {
                bits_[held.start + number / 64] |= std::uint64_t{1} << (number % 64);
                return;
            }
            std::uint8_t* gaps = gaps_.data() + held.start;
            at.bytes += PutGap(number - at.first - 1, gaps + at.bytes);
            at.first = number;
            if (at.count++ % kSkipStep == 0) skips_[held.skip + (at.count - 1) / kSkipStep] = {number, at.bytes};
        });
    });
    counts = {};
    // The counts of the bit buckets, each a running sum over its words.
    InParts(parts, [&](std::size_t part) {
        for (std::size_t b = bitBuckets * part / parts; b < bitBuckets * (part + 1) / parts; ++b) {
            const std::uint64_t* words = bits_.data() + b * bitWords;
            std::uint32_t* sums = bitCounts_.data() + b * bitCounts;
            std::uint32_t sum = 0;
            for (std::size_t word = 0; word < bitWords; ++word) {
                if (word % kWordsPerCount == 0) sums[word / kWordsPerCount] = sum;
                sum += static_cast<std::uint32_t>(std::popcount(words[word]));
            }
            sums[bitCounts - 1] = sum;
        }
    });
}

std::size_t SuggestionIndex::MemoryBytes() const {
    return sizeof(*this) + numbers_.capacity() * sizeof(NumberState) + rowsByLength_.capacity() * sizeof(int) +
           rowsOfLength_.capacity() * sizeof(std::uint32_t) + found_.capacity() * sizeof(std::uint32_t) +
           buckets_.capacity() * sizeof(Bucket) + gaps_.capacity() + skips_.capacity() * sizeof(Skip) +
           bits_.capacity() * sizeof(std::uint64_t) + bitCounts_.capacity() * sizeof(std::uint32_t);
}

std::size_t SuggestionIndex::CountBelow(std::uint32_t bucket, std::uint32_t number) const {
    const Bucket& held = buckets_[bucket];
    if (held.count == 0) return 0;
    if (held.bits) {
        const std::size_t word = number / 64;
        const std::uint64_t* words = bits_.data() + held.start;
        std::size_t count = bitCounts_[held.skip + word / kWordsPerCount];
        for (std::size_t w = word / kWordsPerCount * kWordsPerCount; w < word; ++w)
            count += static_cast<std::size_t>(std::popcount(words[w]));
        if (number % 64 != 0) count += static_cast<std::size_t>(std::popcount(words[word] << (64 - number % 64)));
        return count;
    }
    // The last skip below `number`, then the gaps after it.
    const Skip* skips = skips_.data() + held.skip;
    const std::size_t skipCount = (held.count + kSkipStep - 1) / kSkipStep;
    const std::size_t after = static_cast<std::size_t>(
        std::partition_point(skips, skips + skipCount, [number](const Skip& skip) { return skip.number < number; }) -
        skips);
    if (after == 0) return 0;
    const Skip& skip = skips[after - 1];
    std::size_t count = (after - 1) * kSkipStep + 1;
    const std::size_t stop = std::min<std::size_t>(held.count, after * kSkipStep);
    const std::uint8_t* gaps = gaps_.data() + held.start + skip.gapsAfter;
    for (std::uint32_t previous = skip.number; count < stop; ++count) {
        previous += TakeGap(gaps) + 1;
        if (previous >= number) break;
    }
    return count;
}

SuggestionIndex::Postings SuggestionIndex::PostingsWithin(std::uint32_t bucket, std::uint32_t first,
                                                          std::uint32_t end) const {
    const std::size_t begin = CountBelow(bucket, first);
    return {bucket, first, end, begin, CountBelow(bucket, end) - begin};
}

template <class Take>
void SuggestionIndex::ForEach(const Postings& postings, const Take& take) const {
    if (postings.count == 0) return;
    const Bucket& held = buckets_[postings.bucket];
    if (held.bits) {
        const std::uint64_t* words = bits_.data() + held.start;
        for (std::size_t word = postings.first / 64; word * 64 < postings.end; ++word) {
            std::uint64_t bits = words[word];
            if (word == postings.first / 64) bits &= ~std::uint64_t{0} << (postings.first % 64);
            for (; bits != 0; bits &= bits - 1) {
                const auto number =
                    static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
                if (number >= postings.end) return;
                take(number);
            }
        }
        return;
    }
    // From the skip at or before the first number wanted.
    const std::size_t skip = postings.begin / kSkipStep;
    const Skip& from = skips_[held.skip + skip];
    const std::uint8_t* gaps = gaps_.data() + held.start + from.gapsAfter;
    std::uint32_t number = from.number;
    std::size_t index = skip * kSkipStep;
    for (; index < postings.begin; ++index) number += TakeGap(gaps) + 1;
    take(number);
    for (std::size_t left = postings.count - 1; left > 0; --left) {
        number += TakeGap(gaps) + 1;
        take(number);
    }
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
    std::vector<Postings> ranges;
    for (const std::uint32_t bucket : buckets)
        ranges.push_back(PostingsWithin(bucket, rowsOfLength_[shortest], rowsOfLength_[longest + 1]));
    std::sort(ranges.begin(), ranges.end(), [](const Postings& a, const Postings& b) { return a.count < b.count; });
    const auto opening = static_cast<std::size_t>(trigrams - fewestShared + 1);
    std::vector<std::uint32_t>& found = found_;
    found.clear();
    std::size_t read = 0;
    long long unread = 0;
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (i > 0 && read + ranges[i].count > limits_.mostPostings) {
            unread = static_cast<long long>(ranges.size() - i);
            break;
        }
        read += ranges[i].count;
        if (i < opening) {
            ForEach(ranges[i], [&](std::uint32_t number) {
                if (numbers_[number].shared++ == 0) found.push_back(number);
            });
        } else {
            ForEach(ranges[i], [&](std::uint32_t number) {
                std::uint16_t& count = numbers_[number].shared;
                count = static_cast<std::uint16_t>(count + (count != 0 ? 1 : 0));
            });
        }
    }
    // A row found holds the buckets counted and at most the unread ones; a row not found holds
    // none of the opening buckets read, and may hold any of the others.
    const auto openingRead =
        static_cast<long long>(std::min(opening, ranges.size() - static_cast<std::size_t>(unread)));
    const auto mostShared = [&](std::uint32_t number) {
        const long long counted = numbers_[number].shared;
        return counted == 0 ? trigrams - openingRead : std::min(trigrams, counted + unread);
    };

    std::vector<Candidate> candidates;
    candidates.reserve(found.size());
    for (const std::uint32_t number : found) {
        const std::size_t m = numbers_[number].length;
        if (readOneByOne(m) || mostShared(number) < leastShared(m)) continue;
        const double most = bound(m, mostShared(number));
        if (most >= kLeastSimilarity) candidates.push_back({rowsByLength_[number], most, numbers_[number].shared});
    }
    // The identical texts among those read one by one, of the query's own length, are known at
    // once and kept first.
    const std::string codes = TagsToCodes(tagged);
    const auto identical = static_cast<std::uint32_t>(trigrams + 1);
    for (std::size_t m = shortest; m <= longest; ++m) {
        if (!readOneByOne(m)) continue;
        for (std::uint32_t number = rowsOfLength_[m]; number < rowsOfLength_[m + 1]; ++number) {
            const int row = rowsByLength_[number];
            const bool same = m == length && table_.PeekItemText(row, StringTable::kValueColumn) == codes;
            candidates.push_back({row, bound(m, mostShared(number)), same ? identical : numbers_[number].shared});
        }
    }
    for (const std::uint32_t number : found) numbers_[number].shared = 0;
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
