// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "FileTestSupport.h"
#include "GameTableGenerator.h"
#include "Markup.h"
#include "ReferenceTable.h"
#include "StringTable.h"
#include "Suggestions.h"

namespace murvo::exchange {

void PrintTo(const AlikeRow& row, std::ostream* os) { *os << "{row " << row.row << ", " << row.similarity << "}"; }
void PrintTo(const Suggestion& s, std::ostream* os) {
    *os << "{row " << s.tableRow << ", " << s.similarity << ", \"" << s.translation << "\"}";
}

namespace {

// The distance table filled cell by cell, to hold the bit-vector algorithm to.
std::size_t PlainEditDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> previous(b.size() + 1), current(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j)
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] != b[j - 1])});
        std::swap(previous, current);
    }
    return previous[b.size()];
}

// A text of `words` words of a small vocabulary, with a colour code now and then, so that
// many texts are alike.
std::string RandomText(std::mt19937& random, int words) {
    static const char* const kWords[] = {"the", "gate", "north", "of", "gold", "^", "~1", "\n", "river", "é"};
    std::string text;
    for (int w = 0; w < words; ++w) {
        if (w > 0 && random() % 4 != 0) text += ' ';
        text += kWords[random() % 10];
    }
    return text;
}

TEST(SuggestionsTest, EditDistanceIsTheFewestEditsForTextsOfAnyLength) {
    EXPECT_EQ(EditDistance("", ""), 0u);
    EXPECT_EQ(EditDistance("", "abc"), 3u);
    EXPECT_EQ(EditDistance("abc", ""), 3u);
    EXPECT_EQ(EditDistance("kitten", "sitting"), 3u);
    EXPECT_EQ(EditDistance("\xFF\x80", "\x80\xFF"), 2u) << "bytes above 127";
    // Across the 64-byte blocks of the bit-vector algorithm, both ways round.
    std::mt19937 random(16);
    for (int i = 0; i < 400; ++i) {
        const std::string a = RandomText(random, static_cast<int>(random() % 60));
        const std::string b = RandomText(random, static_cast<int>(random() % 60));
        ASSERT_EQ(EditDistance(a, b), PlainEditDistance(a, b)) << a << " / " << b;
    }
}

TEST(SuggestionsTest, SimilarityIsOneLessTheEditsOverTheLongerLength) {
    EXPECT_EQ(Similarity("", ""), 1.0);
    EXPECT_EQ(Similarity("abcd", "abcd"), 1.0);
    EXPECT_EQ(Similarity("abcd", "abXd"), 0.75);
    EXPECT_EQ(Similarity("abcd", "abcdefgh"), 0.5);
    EXPECT_EQ(Similarity("abc", "xyz"), 0.0);
}

// Sources against the query "Open the north gate." (20 bytes), with their similarity.
StringTable Sources() {
    StringTable table;
    for (const char* value : {
             "Open the north gate.",    // 0: identical
             "Open the south gate.",    // 1: 2 edits, 0.9
             "Open the river gate.",    // 2: 5 edits, 0.75 exactly
             "Open the river gate!",    // 3: 6 edits, 0.7
             "Open the north gate!",    // 4: 1 edit, 0.95
             "~1Open the north gate.",  // 5: 2 edits as codes, 12 as tags of 32: 0.625
             "Open the north gate.",    // 6: identical again
             "Open",                    // 7: too short to be alike
             "Open the old gate.",      // 8: 4 edits, 0.8
         })
        table.AppendRow("id", value);
    return table;
}

TEST(SuggestionsTest, FindsTheRowsAtLeastThreeQuartersAlikeInTheirTagFormIdenticalFirst) {
    const StringTable sources = Sources();
    const SuggestionIndex index(sources);
    EXPECT_EQ(index.FindAlike("Open the north gate.", 10),
              (std::vector<AlikeRow>{{0, 1.0}, {6, 1.0}, {4, 0.95}, {1, 0.9}, {8, 0.8}, {2, 0.75}}));
    EXPECT_EQ(index.FindAlike("Open the north gate.", 3), (std::vector<AlikeRow>{{0, 1.0}, {6, 1.0}, {4, 0.95}}));
    EXPECT_EQ(index.FindAlike(CodesToTags("~1Open the north gate."), 2), (std::vector<AlikeRow>{{5, 1.0}}));
    EXPECT_EQ(index.FindAlike("", 10), std::vector<AlikeRow>{});
    EXPECT_EQ(index.FindAlike("Nothing like it at all", 10), std::vector<AlikeRow>{});
}

// Texts of a small vocabulary, so that many are alike, and their tag forms.
struct AlikeTexts {
    AlikeTexts() {
        std::mt19937 random(75);
        for (int row = 0; row < 3000; ++row) {
            const std::string value = RandomText(random, 1 + static_cast<int>(random() % 12));
            table.AppendRow("id", value);
            tagged.push_back(CodesToTags(value));
        }
    }
    // Every row at least three quarters alike `text`, the most alike first, found by comparing.
    std::vector<AlikeRow> ComparedWith(const std::string& text) const {
        std::vector<AlikeRow> alike;
        for (int row = 0; row < table.GetItemCount(); ++row) {
            const double similarity = Similarity(text, tagged[static_cast<std::size_t>(row)]);
            if (similarity >= kLeastSimilarity) alike.push_back({row, similarity});
        }
        std::stable_sort(alike.begin(), alike.end(),
                         [](const AlikeRow& a, const AlikeRow& b) { return a.similarity > b.similarity; });
        return alike;
    }

    StringTable table;
    std::vector<std::string> tagged;
};

// The index finds what comparing the query with every text finds, in the same order: short
// texts (which share no trigram with texts alike them), long ones, repeated ones.
TEST(SuggestionsTest, FindsWhatComparingWithEveryTextFinds) {
    const AlikeTexts texts;
    const SuggestionIndex index(texts.table);
    std::mt19937 random(16);
    for (int query = 0; query < 200; ++query) {
        const std::string& text = texts.tagged[random() % texts.tagged.size()];
        ASSERT_EQ(index.FindAlike(text, texts.tagged.size()), texts.ComparedWith(text)) << text;
    }
}

// With little work allowed, a query finds fewer rows, but those in the same order and with
// their true similarity, and the identical texts first.
TEST(SuggestionsTest, LimitedWorkFindsFewerRowsInTheSameOrder) {
    const AlikeTexts texts;
    const SuggestionIndex index(texts.table, {.mostPostings = 300, .mostCandidates = 40});
    std::mt19937 random(4);
    for (int query = 0; query < 200; ++query) {
        const std::string& text = texts.tagged[random() % texts.tagged.size()];
        const std::vector<AlikeRow> all = texts.ComparedWith(text);
        const std::vector<AlikeRow> found = index.FindAlike(text, texts.tagged.size());
        std::vector<AlikeRow> inOrder;
        std::copy_if(all.begin(), all.end(), std::back_inserter(inOrder),
                     [&](const AlikeRow& row) { return std::find(found.begin(), found.end(), row) != found.end(); });
        ASSERT_EQ(found, inOrder) << text;
        ASSERT_FALSE(found.empty()) << text;
        EXPECT_EQ(found.front().similarity, 1.0) << text;
    }
}

// The rows alike the sources of 200 entries spread over a reference made as the benchmarks
// make theirs, one line per entry: "ROW ROW:SIMILARITY ...", the first 20 found.
std::string AlikeOnBenchMaterial(std::uint32_t entries, bench::ValueWords words) {
    const StringTable table = bench::MakeGameTable(entries, words);
    ReferenceTable reference(bench::MakeReferenceTable(table), "MurvoEnglish.bin");
    reference.PairWith(table);
    const SuggestionIndex index(reference.Table());
    std::string lines;
    char similarity[32];
    for (int i = 0; i < 200; ++i) {
        const int row = static_cast<int>((static_cast<std::int64_t>(i) * 1037339) % entries);
        lines += std::to_string(row);
        for (const AlikeRow& alike :
             index.FindAlike(CodesToTags(reference.ValueOf(reference.ReferenceRowOf(row))), 20)) {
            std::snprintf(similarity, sizeof similarity, "%.6f", alike.similarity);
            lines += " " + std::to_string(alike.row) + ":" + similarity;
        }
        lines += "\n";
    }
    return lines;
}

// The benchmarks' queries find the same rows in the same order as the index has always found
// them (the files hold what it found before its postings were packed), over a million short
// Values, whose index is built in parts side by side, and over Values of dialogue's length.
TEST(SuggestionsTest, FindsOnTheBenchmarksMaterialWhatItAlwaysFound) {
    EXPECT_EQ(AlikeOnBenchMaterial(1000000, bench::kShortValues),
              test::ReadBytes(MURVO_TEST_DATA "/SuggestionsOfAMillionShortValues.txt"));
    EXPECT_EQ(AlikeOnBenchMaterial(100000, bench::kDialogueValues),
              test::ReadBytes(MURVO_TEST_DATA "/SuggestionsOfDialogue.txt"));
}

TEST(SuggestionsTest, TextsLongerThanTheIndexHoldsFindNothing) {
    StringTable table;
    const std::string longText(SuggestionIndex::kLongestText + 1, 'a');
    table.AppendRow("long", longText);
    table.AppendRow("short", "aaaa");
    const SuggestionIndex index(table);
    EXPECT_EQ(index.FindAlike(longText, 5), std::vector<AlikeRow>{});
    EXPECT_EQ(index.FindAlike("aaaa", 5), (std::vector<AlikeRow>{{1, 1.0}}));
}

struct Pair {
    const char* id;
    const char* source;
    const char* translation;
};

// A reference and the half-translated table paired with it, its rows in another order.
class SuggestionsForTest : public ::testing::Test {
protected:
    void SetUp() override {
        StringTable sources;
        for (const Pair& pair : kPairs) sources.AppendRow(pair.id, pair.source);
        reference_ = std::make_unique<ReferenceTable>(std::move(sources), "MurvoEnglish.bin");
        // The table holds the entries from the sixth on, then the first five.
        for (std::size_t i = 0; i < std::size(kPairs); ++i) {
            const Pair& pair = kPairs[(i + kFirstInTable) % std::size(kPairs)];
            table_.AppendRow(pair.id, pair.translation);
        }
        reference_->PairWith(table_);
        index_ = std::make_unique<SuggestionIndex>(reference_->Table());
    }

    // The table row of the entry kPairs[pair].
    static int RowOf(int pair) {
        const auto pairs = static_cast<int>(std::size(kPairs));
        return (pair + pairs - kFirstInTable) % pairs;
    }

    std::vector<Suggestion> For(int pair) const {
        return SuggestionsFor(*index_, *reference_, table_, kPairs[pair].source, RowOf(pair));
    }

    static constexpr int kFirstInTable = 5;
    static constexpr Pair kPairs[] = {
        {"gate.open", "Open the north gate.", "Öffne das Nordtor."},         // 0
        {"gate.again", "Open the north gate.", "Öffne das nördliche Tor."},  // 1: identical
        {"gate.shout", "Open the north gate!", "Öffne das Nordtor!"},        // 2: 0.95
        {"gate.south", "Open the south gate.", "Öffne das Südtor."},         // 3: 0.9
        {"gate.shut", "Shut the north gate.", ""},                           // 4: 0.8, untranslated
        {"gate.tower", "Open the tower gate.", "Open the tower gate."},      // 5: 0.8, untranslated
        {"gate.river", "Open the river gate.", "Öffne das Flusstor."},       // 6: 0.75
        {"gate.river!", "Open the river gate!", "Öffne das Flusstor!"},      // 7: 0.7
        {"dup", "Open the north gate!", "Öffne das Nordtor!"},               // 8: 0.95, entry 2's translation
        {"dup", "Open the north gate.", "Mach das Nordtor auf."},            // 9: identical, a repeated ID
        {"red", "~1Open the north gate.", "~1Öffne das Nordtor."},           // 10: 0.625 as tags
    };

    std::unique_ptr<ReferenceTable> reference_;
    StringTable table_;
    std::unique_ptr<SuggestionIndex> index_;
};

TEST_F(SuggestionsForTest, OffersTheTranslationsOfAlikeSourcesButNotTheCurrentEntryNorUntranslatedOnes) {
    const struct {
        int pair;
        std::vector<Suggestion> expected;
    } cases[] = {
        // Identical first, in the reference's order; each translation once; at most five.
        {0,
         {{RowOf(1), 1.0, "Öffne das nördliche Tor."},
          {RowOf(9), 1.0, "Mach das Nordtor auf."},
          {RowOf(2), 0.95, "Öffne das Nordtor!"},
          {RowOf(3), 0.9, "Öffne das Südtor."},
          {RowOf(6), 0.75, "Öffne das Flusstor."}}},
        // The same source from another entry: entry 0's translation is offered in its place.
        {1,
         {{RowOf(0), 1.0, "Öffne das Nordtor."},
          {RowOf(9), 1.0, "Mach das Nordtor auf."},
          {RowOf(2), 0.95, "Öffne das Nordtor!"},
          {RowOf(3), 0.9, "Öffne das Südtor."},
          {RowOf(6), 0.75, "Öffne das Flusstor."}}},
        // An untranslated entry gets the translations of its alike sources.
        {5,
         {{RowOf(6), 0.85, "Öffne das Flusstor."},
          {RowOf(0), 0.8, "Öffne das Nordtor."},
          {RowOf(1), 0.8, "Öffne das nördliche Tor."},
          {RowOf(3), 0.8, "Öffne das Südtor."},
          {RowOf(7), 0.8, "Öffne das Flusstor!"}}},
        // Compared as tags, the coloured source is alike no other.
        {10, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kPairs[c.pair].id);
        EXPECT_EQ(For(c.pair), c.expected);
    }
}

}  // namespace
}  // namespace murvo::exchange
