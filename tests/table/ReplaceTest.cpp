// SPDX-License-Identifier: GPL-3.0-or-later
#include "Replace.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Search.h"

namespace murvo {
namespace {

using namespace std::string_literals;

// Tests replacing text in the IDs and Values of a string table, both all at once and hit by hit.
// The table-driven tests build a table from plain rows, run a Replacer over it and read the rows
// back, so a stray change in an ID or a Value shows in one comparison. The stepwise tests pass a
// position to FindFrom, hand the hit to Replace and search on from the position that Replace
// returns. A hit holds good only while its text still matches there, and a refusal must leave the
// whole table as it was.
struct Texts {
    std::string id;
    std::string value;
    bool operator==(const Texts&) const = default;
};

void PrintTo(const Texts& texts, std::ostream* os) {
    *os << testing::PrintToString(texts.id) << " / " << testing::PrintToString(texts.value);
}

StringTable MakeTable(const std::vector<Texts>& rows) {
    StringTable table;
    for (const Texts& row : rows) {
        const int at = table.InsertItem(table.GetItemCount(), row.id);
        table.SetItemText(at, StringTable::kValueColumn, row.value);
    }
    return table;
}

std::vector<Texts> TextsOf(const StringTable& table) {
    std::vector<Texts> rows;
    for (int row = 0; row < table.GetItemCount(); ++row)
        rows.push_back(
            {table.GetItemText(row, StringTable::kIdColumn), table.GetItemText(row, StringTable::kValueColumn)});
    return rows;
}

// The three flags after the scope are, in order: match case, whole words only, and match and
// insert codes by their tags.
constexpr ReplaceOptions kValues{ReplaceScope::kValues, false, false, false};
constexpr ReplaceOptions kIds{ReplaceScope::kIds, false, false, false};
constexpr ReplaceOptions kBoth{ReplaceScope::kBoth, false, false, false};
constexpr ReplaceOptions kValuesCase{ReplaceScope::kValues, true, false, false};
constexpr ReplaceOptions kValuesWords{ReplaceScope::kValues, false, true, false};
constexpr ReplaceOptions kValuesTags{ReplaceScope::kValues, false, false, true};
constexpr ReplaceOptions kBothTags{ReplaceScope::kBoth, false, false, true};

TEST(ReplaceTest, ReplaceAllCases) {
    struct Case {
        const char* name;
        std::vector<Texts> rows;
        std::string find;
        std::string replacement;
        ReplaceOptions options;
        std::vector<Texts> expected;
        // Counts hits, while entries counts rows with a change. A hit in both texts of one row and
        // one in the next row's Value make 3 replacements in 2 entries.
        std::size_t replacements;
        std::size_t entries;
    };
    // Hits are taken from the left and do not overlap: in "aaaaa" the text "aa" is hit at 0 and 2
    // and the last a stays, giving "bba". For whole words the underscore, digits and the byte 0xE9
    // are parts of a word, so only three of the seven candidates change. With tags on, the result
    // is turned back into codes after the replacement: "<Hex_Newline>" without its underscore
    // becomes "<HexNewline>" and is stored as a line feed. Replacing a text by itself counts as
    // nothing.
    const Case cases[] = {
        {"plain",
         {{"A", "the gate"}, {"B", "no hit"}},
         "gate",
         "door",
         kValues,
         {{"A", "the door"}, {"B", "no hit"}},
         1,
         1},
        {"A-Z fold", {{"A", "Gate GATE gate"}}, "gate", "x", kValues, {{"A", "x x x"}}, 3, 1},
        {"accents stay exact", {{"A", "\xC9t\xE9 \xE9t\xE9"}}, "\xE9t\xE9", "x", kValues, {{"A", "\xC9t\xE9 x"}}, 1, 1},
        {"match case", {{"A", "Gate gate"}}, "gate", "x", kValuesCase, {{"A", "Gate x"}}, 1, 1},
        {"whole words",
         {{"A", "gate gates _gate gate. gate1 \xE9gate (gate)"}},
         "gate",
         "x",
         kValuesWords,
         {{"A", "x gates _gate x. gate1 \xE9gate (x)"}},
         3,
         1},
        {"IDs only", {{"MENU_GATE", "GATE"}}, "gate", "DOOR", kIds, {{"MENU_DOOR", "GATE"}}, 1, 1},
        {"both, one entry",
         {{"GATE", "gate"}, {"X", "gate"}},
         "gate",
         "door",
         kBoth,
         {{"door", "door"}, {"X", "door"}},
         3,
         2},
        {"tag finds its code", {{"A", "a~1b~1"}}, "<TextColor1>", "<TextColor2>", kValuesTags, {{"A", "a~2b~2"}}, 2, 1},
        {"tag inserts a code", {{"A", "a^b"}}, "<ASCIINewline>", "<HexNewline>", kValuesTags, {{"A", "a\nb"}}, 1, 1},
        {"no tags, no code", {{"A", "a~1b"}}, "<TextColor1>", "x", kValues, {{"A", "a~1b"}}, 0, 0},
        {"a tag made by the replacement", {{"A", "<Hex_Newline>"}}, "_", "", kValuesTags, {{"A", "\n"}}, 1, 1},
        {"left to right, no overlap", {{"A", "aaaaa"}}, "aa", "b", kValues, {{"A", "bba"}}, 2, 1},
        {"no replacement of a replacement", {{"A", "ab a"}}, "a", "aa", kValues, {{"A", "aab aa"}}, 2, 1},
        {"an LF into a Value", {{"A", "one two"}}, " ", "\n", kValues, {{"A", "one\ntwo"}}, 1, 1},
        {"the same text is no change", {{"A", "gate"}}, "gate", "gate", kValues, {{"A", "gate"}}, 0, 0},
        {"empty find text", {{"A", "gate"}}, "", "x", kBoth, {{"A", "gate"}}, 0, 0},
        {"NUL bytes", {{"A", "a\0b\0"s}}, "\0"s, "-", kValues, {{"A", "a-b-"}}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringTable table = MakeTable(c.rows);
        const ReplaceAllOutcome outcome = Replacer(c.find, c.replacement, c.options).ReplaceAll(table);
        EXPECT_EQ(outcome.refusal, "");
        EXPECT_EQ(TextsOf(table), c.expected);
        EXPECT_EQ(outcome.replacements, c.replacements);
        EXPECT_EQ(outcome.entriesChanged, c.entries);
    }
}

TEST(ReplaceTest, RefusalsNameTheEntryAndChangeNothing) {
    struct Case {
        const char* name;
        std::string replacement;
        ReplaceOptions options;
        std::string refusal;
    };
    const Case cases[] = {
        {"a CR into a Value", "\r", kValues,
         "Cannot replace: the Value of entry 1 (ID \"ID_x\") would hold a CR byte. Nothing was replaced."},
        {"a CR into an ID", "a\rb", kIds,
         "Cannot replace: the ID of entry 1 (ID \"ID_x\") would hold a CR byte. Nothing was replaced."},
        {"an LF into an ID", "\n", kBoth,
         "Cannot replace: the ID of entry 1 (ID \"ID_x\") would hold a line feed. Nothing was replaced."},
        {"a tag for an LF into an ID", "<HexNewline>", kBothTags,
         "Cannot replace: the ID of entry 1 (ID \"ID_x\") would hold a line feed. Nothing was replaced."},
    };
    // Row 0 has a hit in its ID, at offset 3, and one in its Value; the other row has none. With
    // both columns searched the ID comes first, so a line feed is refused there although a Value
    // may hold one. The message numbers entries from 1.
    const std::vector<Texts> rows = {{"ID_x", "x"}, {"ID_2", "y"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StringTable table = MakeTable(rows);
        const Replacer replacer("x", c.replacement, c.options);
        EXPECT_EQ(replacer.ReplaceAll(table).refusal, c.refusal);
        EXPECT_EQ(TextsOf(table), rows);
        const std::optional<ReplaceHit> hit = replacer.FindFrom(table, {});
        ASSERT_TRUE(hit.has_value());
        const ReplaceOneOutcome one = replacer.Replace(table, *hit);
        EXPECT_EQ(one.refusal, c.refusal);
        EXPECT_FALSE(one.change.has_value());
        EXPECT_EQ(TextsOf(table), rows);
    }
}

TEST(ReplaceTest, ARefusalAfterEarlierChangesPutsThemBack) {
    // The Values of the first two rows could take the line feed; only the ID of the third row,
    // matched without regard to case, cannot. So the refusal comes after two acceptable
    // replacements, and neither may remain.
    const std::vector<Texts> rows = {{"A", "gate"}, {"B", "gate"}, {"GATE", "gate"}};
    StringTable table = MakeTable(rows);
    const ReplaceAllOutcome outcome = Replacer("gate", "\n", kBoth).ReplaceAll(table);
    EXPECT_EQ(outcome.refusal,
              "Cannot replace: the ID of entry 3 (ID \"GATE\") would hold a line feed. Nothing was replaced.");
    EXPECT_EQ(outcome.changes.size(), 0u);
    EXPECT_EQ(TextsOf(table), rows);
}

TEST(ReplaceTest, ReplaceAllListsOnlyTheChangedTextsWithTheirOldTexts) {
    StringTable table = MakeTable({{"gate", "no"}, {"X", "Y"}, {"Z", "a gate"}});
    const ReplaceAllOutcome outcome = Replacer("gate", "door", kBoth).ReplaceAll(table);
    ASSERT_EQ(outcome.changes.size(), 2u);
    EXPECT_EQ(outcome.changes[0].row, 0);
    EXPECT_EQ(outcome.changes[0].column, StringTable::kIdColumn);
    EXPECT_EQ(outcome.changes[0].before, "gate");
    EXPECT_EQ(outcome.changes[1].row, 2);
    EXPECT_EQ(outcome.changes[1].column, StringTable::kValueColumn);
    EXPECT_EQ(outcome.changes[1].before, "a gate");
}

// A long table is searched in parts side by side before any text changes: the changes come in
// table order, and the refusal is that of the first refused text in table order.
TEST(ReplaceTest, ALongTableIsReplacedAsOnePassFromTheTopWould) {
    constexpr int kRows = 300000;
    StringTable table;
    for (int row = 0; row < kRows; ++row) table.AppendRow("ID_" + std::to_string(row), row % 7 == 0 ? "a b" : "ab");
    const std::vector<Texts> rows = TextsOf(table);

    ReplaceAllOutcome outcome = Replacer(" ", "__", kValues).ReplaceAll(table);
    EXPECT_EQ(outcome.refusal, "");
    // Rows 0, 7, 14 and so on up to 299999 hold a space, so the count is 300000 / 7 rounded up:
    // 300006 / 7 = 42858. The table's last row is thus a hit too. Each such Value has one space,
    // so hits and entries are equal.
    EXPECT_EQ(outcome.entriesChanged, static_cast<std::size_t>((kRows + 6) / 7));
    EXPECT_EQ(outcome.replacements, outcome.entriesChanged);
    ASSERT_EQ(outcome.changes.size(), outcome.entriesChanged);
    for (std::size_t i = 0; i < outcome.changes.size(); ++i) {
        ASSERT_EQ(outcome.changes[i].row, static_cast<int>(7 * i));
        ASSERT_EQ(outcome.changes[i].before, "a b");
    }
    for (int row = 0; row < kRows; ++row)
        ASSERT_EQ(table.GetItemText(row, StringTable::kValueColumn), row % 7 == 0 ? "a__b" : "ab");

    // Line feeds into the IDs of two rows far apart: the first is named, and nothing changes.
    StringTable refusing = MakeTable(rows);
    // No other ID or Value holds "_x", so these two rows are the sole hits. Row 100000 must be
    // named, as entry 100001, even if another part of the search meets row 299995 first.
    refusing.SetItemText(kRows - 5, StringTable::kIdColumn, "ID_x");
    refusing.SetItemText(kRows / 3, StringTable::kIdColumn, "ID_x");
    const std::vector<Texts> before = TextsOf(refusing);
    outcome = Replacer("_x", "\n", kBoth).ReplaceAll(refusing);
    EXPECT_EQ(outcome.refusal, "Cannot replace: the ID of entry " + std::to_string(kRows / 3 + 1) +
                                   " (ID \"ID_x\") would hold a line feed. Nothing was replaced.");
    EXPECT_EQ(outcome.changes.size(), 0u);
    EXPECT_EQ(TextsOf(refusing), before);
}

// Counts what a view would hear.
class HeardCalls : public TableListener {
public:
    void TableAboutToReset() override {}
    void TableReset() override { ++resets; }
    void RowAboutToBeInserted(int) override {}
    void RowInserted(int) override {}
    void RowAboutToBeRemoved(int) override {}
    void RowRemoved(int) override {}
    void RowChanged(int, int) override { ++rowChanges; }

    int resets = 0;
    int rowChanges = 0;
};

TEST(ReplaceTest, ReplaceAllIsOneResetForTheViewAndNoneWithoutAHit) {
    StringTable table = MakeTable({{"A", "gate"}, {"B", "gate"}});
    HeardCalls heard;
    table.SetListener(&heard);
    // Without a hit the view must hear nothing. With hits in two rows it hears one reset in place
    // of a call for each row.
    Replacer("nothing", "x", kBoth).ReplaceAll(table);
    EXPECT_EQ(heard.resets, 0);
    Replacer("gate", "door", kBoth).ReplaceAll(table);
    EXPECT_EQ(heard.resets, 1);
    EXPECT_EQ(heard.rowChanges, 0);
    // heard is declared after table and so is destroyed before it; without this the table would be
    // left with a dead listener.
    table.SetListener(nullptr);
}

TEST(ReplaceTest, FindFromWalksIdsBeforeValuesRowByRow) {
    const StringTable table = MakeTable({{"gate", "a gate, gate"}, {"x", "y"}, {"x", "GATE"}});
    const Replacer replacer("gate", "", kBoth);
    std::vector<std::tuple<int, int, std::size_t>> hits;
    TextPosition from;
    while (const std::optional<ReplaceHit> hit = replacer.FindFrom(table, from)) {
        hits.emplace_back(hit->at.row, hit->at.column, hit->at.offset);
        // Searching on from the end of the hit is what ends the loop: from the hit's own offset
        // the same hit would be found again.
        from = {hit->at.row, hit->at.column, hit->at.offset + hit->length};
    }
    const std::vector<std::tuple<int, int, std::size_t>> expected = {{0, 0, 0}, {0, 1, 2}, {0, 1, 8}, {2, 1, 0}};
    EXPECT_EQ(hits, expected);
    // Offset 1 lies inside the only ID that matches, and the search does not wrap round to the
    // top. A position in a column outside the scope moves on to the next one within it: from
    // offset 3 of the ID to the start of the Value, whose first hit is at 2.
    EXPECT_FALSE(Replacer("gate", "", kIds).FindFrom(table, {0, 0, 1}).has_value());
    EXPECT_EQ(Replacer("gate", "", kValues).FindFrom(table, {0, 0, 3})->at.offset, 2u);
}

TEST(ReplaceTest, ReplaceGoesOnAfterTheInsertedText) {
    StringTable table = MakeTable({{"X", "a a"}});
    const Replacer replacer("a", "aa", kValues);
    const ReplaceOneOutcome first = replacer.Replace(table, *replacer.FindFrom(table, {}));
    ASSERT_TRUE(first.change.has_value());
    EXPECT_EQ(first.change->before, "a a");
    EXPECT_EQ(table.GetItemText(0, StringTable::kValueColumn), "aa a");
    const std::optional<ReplaceHit> next = replacer.FindFrom(table, first.next);
    ASSERT_TRUE(next.has_value());
    // In "aa a" the inserted text ends at 2, so the next hit is the old second a at 3. Searching
    // from 0 or 1 would replace the new text again.
    EXPECT_EQ(next->at.offset, 3u);
}

TEST(ReplaceTest, ReplaceGoesOnAfterTheInsertedTagsInTheTaggedText) {
    // With tags on, offsets count in the tagged text, not the stored one: "a~1 a" is searched as
    // "a<TextColor1> a".
    StringTable table = MakeTable({{"X", "a~1 a"}});
    const Replacer replacer("a", "~1", kValuesTags);
    const ReplaceOneOutcome first = replacer.Replace(table, *replacer.FindFrom(table, {}));
    EXPECT_EQ(table.GetItemText(0, StringTable::kValueColumn), "~1~1 a");
    // "~1" typed with tags on stays "~1" and is shown as a tag when matched again.
    EXPECT_EQ(first.next.offset, std::string("<TextColor1>").size());
    // The text is now searched as two 12-byte tags, a space and the a, so the hit is at 2 * 12 + 1
    // = 25, though the stored text is only 6 bytes long.
    EXPECT_EQ(replacer.FindFrom(table, first.next)->at.offset, 2 * std::string("<TextColor1>").size() + 1);
}

TEST(ReplaceTest, AHitThatIsNoLongerThereChangesNothing) {
    StringTable table = MakeTable({{"X", "gate"}});
    const Replacer replacer("gate", "door", kValues);
    const ReplaceHit hit = *replacer.FindFrom(table, {});
    // The hit says offset 0, length 4, where "a ga" now stands, and Replace must not go looking
    // for the word again at offset 2. The second hit tried below names row 5 of a table with one
    // row.
    table.SetItemText(0, StringTable::kValueColumn, "a gate");
    EXPECT_FALSE(replacer.Replace(table, hit).change.has_value());
    EXPECT_FALSE(replacer.Replace(table, ReplaceHit{{5, 1, 0}, 4}).change.has_value());
    EXPECT_EQ(table.GetItemText(0, StringTable::kValueColumn), "a gate");
}

// The search behind every hit finds what find-next finds, and with case matched what an exact
// search finds, for texts full of near misses.
TEST(ReplaceTest, FindsWhatFindNextAndAnExactSearchFind) {
    std::mt19937 random(15);
    const std::string alphabet = "aAbB~\xE9\xC9";
    const auto randomText = [&](std::size_t maxLength) {
        std::string text(random() % (maxLength + 1), ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string find = randomText(4);
        const std::string value = randomText(12);
        // An empty search text is contained in any text for ContainsNoCase but is no hit for
        // Replacer, so the two cannot be compared on it.
        if (find.empty()) continue;
        SCOPED_TRACE(testing::PrintToString(find) + " in " + testing::PrintToString(value));
        const StringTable table = MakeTable({{"", value}});
        const std::optional<ReplaceHit> folded = Replacer(find, "", kValues).FindFrom(table, {});
        ASSERT_EQ(folded.has_value(), ContainsNoCase(find, value));
        const std::optional<ReplaceHit> exact = Replacer(find, "", kValuesCase).FindFrom(table, {});
        const std::size_t expected = value.find(find);
        ASSERT_EQ(exact.has_value(), expected != std::string::npos);
        if (exact) {
            ASSERT_EQ(exact->at.offset, expected);
        }
    }
}

}  // namespace
}  // namespace murvo
