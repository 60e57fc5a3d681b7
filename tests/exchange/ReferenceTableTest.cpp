// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ReferenceTable.h"
#include "StringTable.h"

namespace murvo::exchange {
namespace {

// Checks that a reference table pairs its rows with a table's rows by ID and occurrence, and that
// the translated count and the problems follow from those pairs. Small tables are built from ID
// and value pairs, paired once, and in the later tests edited. The table is changed first and the
// reference told second, through a listener attached to the table or by a direct call where the
// returned rows are checked. For the longer runs of edits the yardstick is a second reference
// paired from scratch with the edited table, so an update that strays from full pairing shows at
// the step that caused it.
struct Pair {
    std::string id;
    std::string value;
};

// Appends in order, so an element's index in the vector is its row number, which is what the
// expected rows in the cases below count on.
StringTable TableOf(const std::vector<Pair>& rows) {
    StringTable table;
    for (const Pair& row : rows) table.AppendRow(row.id, row.value);
    return table;
}

// Collects the pairing in one vector so that a test can compare it whole. tableRows has to be the
// row count of the table as it was when the reference last took it in.
std::vector<int> ReferenceRows(const ReferenceTable& reference, int tableRows) {
    std::vector<int> rows;
    for (int row = 0; row < tableRows; ++row) rows.push_back(reference.ReferenceRowOf(row));
    return rows;
}

struct PairingCase {
    const char* name;
    std::vector<Pair> reference;
    std::vector<Pair> table;
    // For each table row, the reference row it translates, or -1.
    std::vector<int> expected;
};

TEST(ReferenceTableTest, PairsRowsByIdAndOccurrenceNotByPlace) {
    // The nth row of an ID pairs with the nth row of that ID in the reference. In the duplicates
    // case the reference has D at rows 0 and 2, so the table's three D rows get 0, 2 and, with no
    // third D left, -1.
    const std::vector<PairingCase> cases = {
        {"same order", {{"A", ""}, {"B", ""}}, {{"A", ""}, {"B", ""}}, {0, 1}},
        {"reordered", {{"A", ""}, {"B", ""}, {"C", ""}}, {{"C", ""}, {"A", ""}, {"B", ""}}, {2, 0, 1}},
        {"missing from the table", {{"A", ""}, {"B", ""}, {"C", ""}}, {{"C", ""}, {"A", ""}}, {2, 0}},
        {"extra in the table", {{"A", ""}}, {{"X", ""}, {"A", ""}, {"Y", ""}}, {-1, 0, -1}},
        {"duplicates in order", {{"D", "1"}, {"E", ""}, {"D", "2"}}, {{"D", ""}, {"D", ""}, {"D", ""}}, {0, 2, -1}},
        {"empty IDs pair too", {{"", ""}, {"A", ""}}, {{"A", ""}, {"", ""}}, {1, 0}},
    };
    for (const PairingCase& each : cases) {
        SCOPED_TRACE(each.name);
        ReferenceTable reference(TableOf(each.reference), "ref.txt");
        const StringTable table = TableOf(each.table);
        reference.PairWith(table);
        EXPECT_EQ(ReferenceRows(reference, table.GetItemCount()), each.expected);
        for (int row = 0; row < table.GetItemCount(); ++row) {
            // HasProblems alone would not do: an empty value against a source with text is a
            // problem too, as for the first D, whose source is "1". So the first problem has to be
            // the missing entry, and the && keeps front() off an empty list.
            EXPECT_EQ(reference.HasProblems(row) && reference.ProblemsOf(table, row).front() == kNotInReference,
                      each.expected[static_cast<std::size_t>(row)] < 0);
            // The way back is checked where a pair exists; -1 is no reference row to ask about.
            if (each.expected[static_cast<std::size_t>(row)] >= 0) {
                EXPECT_EQ(reference.TableRowOf(each.expected[static_cast<std::size_t>(row)]), row);
            }
        }
    }
}

struct ProgressCase {
    const char* name;
    std::vector<Pair> table;
    // Counted in reference entries, so at most four here, while problemRows counts rows of the
    // table.
    std::size_t translated;
    std::size_t problemRows;
};

// The reference: A "Hello", B "~1Red", C "" and D "Bye".
TEST(ReferenceTableTest, CountsAnEntryTranslatedWhenItsValueIsNotEmptyAndDiffers) {
    // C has no source text, so leaving it empty is no problem, and four empty values give 3
    // problem rows. Giving it "x" still counts as a translation.
    const std::vector<Pair> source = {{"A", "Hello"}, {"B", "~1Red"}, {"C", ""}, {"D", "Bye"}};
    const std::vector<ProgressCase> cases = {
        {"all untranslated copies", {{"A", "Hello"}, {"B", "~1Red"}, {"C", ""}, {"D", "Bye"}}, 0, 0},
        {"all translated", {{"A", "Hallo"}, {"B", "~1Rot"}, {"C", "x"}, {"D", "Tschuess"}}, 4, 0},
        {"empty values are untranslated and problems", {{"A", ""}, {"B", ""}, {"C", ""}, {"D", ""}}, 0, 3},
        {"a translation that loses its colour code counts and is a problem",
         {{"A", "Hallo"}, {"B", "Rot"}, {"C", ""}, {"D", "Bye"}},
         2,
         1},
        {"rows the reference lacks count for nothing but are problems",
         {{"X", "Hallo"}, {"A", "Hallo"}, {"Y", ""}},
         1,
         2},
    };
    for (const ProgressCase& each : cases) {
        SCOPED_TRACE(each.name);
        ReferenceTable reference(TableOf(source), "ref.txt");
        // The table is a temporary that is gone after this statement, so the counts below have to
        // come from what the reference itself holds.
        reference.PairWith(TableOf(each.table));
        EXPECT_EQ(reference.TranslatedCount(), each.translated);
        // Stays 4 for the last case too, whose table has three rows: entries count whether they
        // are paired or not.
        EXPECT_EQ(reference.EntryCount(), 4u);
        EXPECT_EQ(reference.ProblemRowCount(), each.problemRows);
    }
}

// Follows a table's changes as the editor's list does, one call per change.
class Follower final : public TableListener {
public:
    // Attaches itself to the table. The reference has to be paired with that table already, since
    // the row calls below adjust an existing pairing.
    Follower(StringTable& table, ReferenceTable& reference) : table_(table), reference_(reference) {
        table_.SetListener(this);
    }
    // Detaches, so that the table does not keep a pointer to a dead listener. The tests declare
    // the follower after the table and the reference, so it is destroyed before them.
    ~Follower() override { table_.SetListener(nullptr); }

    void TableAboutToReset() override {}
    // A reset names no row that changed, so the pairing is made again in full.
    void TableReset() override { reference_.PairWith(table_); }
    void RowAboutToBeInserted(int) override {}
    // The rows returned as changed are dropped here; tests that check them call the reference
    // directly.
    void RowInserted(int row) override { reference_.RowInserted(table_, row); }
    void RowAboutToBeRemoved(int) override {}
    void RowRemoved(int row) override { reference_.RowRemoved(table_, row); }
    void RowChanged(int row, int column) override { reference_.TextChanged(table_, row, column); }

private:
    StringTable& table_;
    ReferenceTable& reference_;
};

// Compares the followed reference with a fresh one of the same source: first the pairs, then the
// state of each row, then the totals. The options have to be those the followed reference was
// given, or the problems may differ for that reason alone. An ASSERT that fails returns from this
// helper only, so the calling test goes on to its next step.
void ExpectSameAsPairedAnew(const std::vector<Pair>& source, const StringTable& table, const ReferenceTable& followed,
                            const CheckOptions& options = {}) {
    ReferenceTable fresh(TableOf(source), "ref.txt");
    fresh.SetCheckOptions(options);
    fresh.PairWith(table);
    ASSERT_EQ(ReferenceRows(followed, table.GetItemCount()), ReferenceRows(fresh, table.GetItemCount()));
    // The reverse map is compared over the whole source, so reference rows without a table row
    // must agree as well.
    for (int row = 0; row < static_cast<int>(source.size()); ++row)
        ASSERT_EQ(followed.TableRowOf(row), fresh.TableRowOf(row));
    for (int row = 0; row < table.GetItemCount(); ++row) {
        ASSERT_EQ(followed.IsRowTranslated(row), fresh.IsRowTranslated(row)) << row;
        ASSERT_EQ(followed.HasProblems(row), fresh.HasProblems(row)) << row;
        if (options.consistency) {
            ASSERT_EQ(followed.ProblemsOf(table, row), fresh.ProblemsOf(table, row)) << row;
        }
    }
    // Totals adjusted edit by edit could drift while the rows still agree, so they are compared on
    // their own.
    ASSERT_EQ(followed.TranslatedCount(), fresh.TranslatedCount());
    ASSERT_EQ(followed.ProblemRowCount(), fresh.ProblemRowCount());
}

// Edits of every kind, on few IDs so that repeats are common: after each, what the pairing
// followed is what pairing the table anew gives.
TEST(ReferenceTableTest, FollowsEveryKindOfEditAsPairingAnewWould) {
    // A and B repeat and D is absent, so edits can push rows past the last occurrence or off the
    // reference. The value "one" is untranslated against the first A but translated against the
    // second, "three", so a moved pair can change the count with no change of text.
    const std::vector<Pair> source = {{"A", "one"}, {"B", "~2two"}, {"A", "three"}, {"C", "four^"}, {"B", "five"}};
    const std::vector<std::string> ids = {"A", "B", "C", "D"};
    const std::vector<std::string> values = {"", "one", "eins", "~2zwei", "vier^", "five"};
    StringTable table = TableOf({{"B", "x"}, {"A", "one"}, {"D", ""}, {"A", "drei"}});
    ReferenceTable reference(TableOf(source), "ref.txt");
    reference.PairWith(table);
    Follower follower(table, reference);
    // The seed is fixed, so a failing step, named by the trace, comes back on the next run.
    std::mt19937 random(16);
    // Gives 0 to count - 1; count must not be 0, as the remainder would be undefined.
    const auto pick = [&](std::size_t count) { return static_cast<int>(random() % count); };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int rows = table.GetItemCount();
        switch (pick(5)) {
        // With rows + 1 the pick can be one past the last row, so an edit at the table's end is
        // tried too.
        case 0: table.SetItemText(pick(rows + 1), StringTable::kValueColumn, values[pick(values.size())]); break;
        case 1: table.SetItemText(pick(rows + 1), StringTable::kIdColumn, ids[pick(ids.size())]); break;
        case 2: table.InsertItem(pick(rows + 1), ids[pick(ids.size())]); break;
        case 3:
            // Keeps at least one row, so that pick(rows) in the check case never takes a remainder
            // by 0.
            if (rows > 1) table.DeleteItem(pick(rows));
            break;
        default: table.SetCheck(pick(rows), pick(2) == 1); break;
        }
        ExpectSameAsPairedAnew(source, table, reference);
    }
}

TEST(ReferenceTableTest, TellsASourceTranslatedTwoWaysAndATranslationOfTwoSources) {
    CheckOptions options;
    options.consistency = true;
    ReferenceTable reference(TableOf({{"A", "Sword"}, {"B", "Sword"}, {"C", "Blade"}, {"D", "Shield"}, {"E", "Sword"}}),
                             "ref.txt");
    reference.SetCheckOptions(options);
    StringTable table = TableOf({{"A", "Schwert"}, {"B", "Klinge"}, {"C", "Klinge"}, {"D", "Schild"}, {"E", "Sword"}});
    reference.PairWith(table);
    // A and B share the source Sword but have Schwert and Klinge; B and C share Klinge but have
    // the sources Sword and Blade. B is in both clashes, and its list gives the one over the
    // source first.
    const std::vector<std::vector<std::string>> expected = {
        {"consistency: the same source is translated otherwise in B"},
        {"consistency: the same source is translated otherwise in A",
         "consistency: the same translation stands for another source in C"},
        {"consistency: the same translation stands for another source in B"},
        {},
        // Left as its source, E is not translated, so it counts for nothing.
        {}};
    for (int row = 0; row < table.GetItemCount(); ++row) {
        EXPECT_EQ(reference.ProblemsOf(table, row), expected[static_cast<std::size_t>(row)]) << row;
        EXPECT_EQ(reference.HasProblems(row), !expected[static_cast<std::size_t>(row)].empty()) << row;
    }
    // Rows are counted, not problems: B has two and counts once.
    EXPECT_EQ(reference.ProblemRowCount(), 3u);

    // B translated as A is: every problem goes, and the rows it cleared are told.
    table.SetItemText(1, StringTable::kValueColumn, "Schwert");
    // No follower is attached, so the reference is told by hand. Row 1 is the edited one, row 0 is
    // told because Sword now has one translation, and row 2 because Klinge now stands for Blade
    // alone.
    EXPECT_EQ(reference.TextChanged(table, 1, StringTable::kValueColumn), (std::vector<int>{0, 1, 2}));
    for (int row = 0; row < table.GetItemCount(); ++row) EXPECT_FALSE(reference.HasProblems(row)) << row;
    EXPECT_EQ(reference.ProblemRowCount(), 0u);
}

// Edits of every kind over few texts, with the consistency asked for: after each, the problems
// followed are those of checking the table anew.
TEST(ReferenceTableTest, FollowsTheConsistencyThroughEveryKindOfEditAsCheckingAnewWould) {
    // Few texts make clashes common: B and C share the source "two", and both A entries share
    // "one". Those two are among the values as well, so a row can leave the comparison by going
    // back to its source.
    const std::vector<Pair> source = {{"A", "one"}, {"B", "two"}, {"A", "one"}, {"C", "two"}, {"D", "three"}};
    const std::vector<std::string> ids = {"A", "B", "C", "D"};
    const std::vector<std::string> values = {"", "one", "eins", "zwei", "drei", "two"};
    CheckOptions options;
    options.consistency = true;
    StringTable table = TableOf({{"B", "zwei"}, {"A", "eins"}, {"C", "zwei"}, {"A", "drei"}});
    ReferenceTable reference(TableOf(source), "ref.txt");
    reference.SetCheckOptions(options);
    reference.PairWith(table);
    Follower follower(table, reference);
    std::mt19937 random(25);
    const auto pick = [&](std::size_t count) { return static_cast<int>(random() % count); };
    for (int step = 0; step < 400; ++step) {
        SCOPED_TRACE(step);
        const int rows = table.GetItemCount();
        switch (pick(4)) {
        case 0:
        case 1: table.SetItemText(pick(rows), StringTable::kValueColumn, values[pick(values.size())]); break;
        case 2: table.SetItemText(pick(rows), StringTable::kIdColumn, ids[pick(ids.size())]); break;
        default:
            // With two rows left it goes on to the insertion, so the table never gets below two
            // and pick(rows) never divides by 0. The insertion makes two changes, a row with its
            // ID and then the value at the row InsertItem returned; the comparison comes after
            // both.
            if (rows > 2 && pick(2) == 0) table.DeleteItem(pick(rows));
            else
                table.SetItemText(table.InsertItem(pick(rows + 1), ids[pick(ids.size())]), StringTable::kValueColumn,
                                  values[pick(values.size())]);
            break;
        }
        ExpectSameAsPairedAnew(source, table, reference, options);
    }
}

// An ID edit leaves the row count as it was; the other two shift the rows behind them, which
// RowsPairedOtherwise has to allow for.
enum class EditKind { kInsert, kRemove, kSetId };

struct RowEdit {
    EditKind kind;
    // Counted in the table as the edits before it left it, not as the case began.
    int row;
    std::string id;  // of the row inserted, or the ID given
};

// The edits run in order on one table and one reference, so a later edit starts from the pairing
// the earlier ones left.
struct RowEditCase {
    const char* name;
    std::vector<std::string> tableIds;
    std::vector<RowEdit> edits;
};

// The rows whose pair an edit moved, from pairing anew before and after it: a row inserted counts
// when it has a pair, a row removed never.
std::vector<int> RowsPairedOtherwise(const std::vector<int>& before, const std::vector<int>& after,
                                     const RowEdit& edit) {
    // Looks up where each row stood before the edit and compares the pairs. With A, B, A and an A
    // inserted at 0, the pairs go from 0, 1, 2 to 0, 2, 1, 3: rows 0, 1 and 3 are listed, while B,
    // now row 2, kept its 1.
    std::vector<int> moved;
    for (int row = 0; row < static_cast<int>(after.size()); ++row) {
        // Stays -1 for the inserted row, which had no pair before, so that row is listed exactly
        // when it got one.
        int was = -1;
        if (edit.kind == EditKind::kInsert && row == edit.row) {
        } else if (edit.kind == EditKind::kInsert && row > edit.row) {
            was = before[static_cast<std::size_t>(row - 1)];
        } else if (edit.kind == EditKind::kRemove && row >= edit.row) {
            // Rows from the removed one on stood one place further down. With the first of A, A,
            // B, A, A gone, row 3 was row 4, which had no pair, and now has the third A.
            was = before[static_cast<std::size_t>(row + 1)];
        } else {
            was = before[static_cast<std::size_t>(row)];
        }
        if (was != after[static_cast<std::size_t>(row)]) moved.push_back(row);
    }
    return moved;
}

// Rows inserted, removed or given another ID among the rows of a repeated ID (A three times in the
// reference): the pairs followed, and the rows told, are those of pairing anew.
TEST(ReferenceTableTest, ARowInsertedOrRemovedMovesThePairsOfItsIdAsPairingAnewWould) {
    // A stands at rows 0, 2 and 3, so a table's fourth A gets no pair. The third A has a colour
    // code that the value "x" lacks, so the problem moves from row to row along with that pair.
    const std::vector<Pair> source = {{"A", "one"}, {"B", "b"}, {"A", "two"}, {"A", "~1three"}};
    const std::vector<RowEditCase> cases = {
        {"insert before the ID's rows", {"A", "B", "A"}, {{EditKind::kInsert, 0, "A"}}},
        {"insert between them", {"A", "X", "A", "A"}, {{EditKind::kInsert, 2, "A"}}},
        {"insert after them, within the reference's count", {"A", "A"}, {{EditKind::kInsert, 2, "A"}}},
        {"insert past the reference's count", {"A", "A", "A"}, {{EditKind::kInsert, 3, "A"}}},
        {"insert pushing the last past the count, which a removal brings back",
         {"A", "A", "A"},
         {{EditKind::kInsert, 1, "A"}, {EditKind::kRemove, 0, ""}}},
        {"insert past the count, then remove a paired one",
         {"A", "A", "A"},
         {{EditKind::kInsert, 3, "A"}, {EditKind::kRemove, 0, ""}}},
        {"insert of an ID the reference lacks", {"A", "Z"}, {{EditKind::kInsert, 0, "Z"}}},
        {"remove the first, a row beyond moving up", {"A", "A", "B", "A", "A"}, {{EditKind::kRemove, 0, ""}}},
        {"remove between them", {"A", "B", "A", "A"}, {{EditKind::kRemove, 2, ""}}},
        {"remove the last paired, none beyond", {"A", "A"}, {{EditKind::kRemove, 1, ""}}},
        {"remove a row beyond, then a paired one",
         {"A", "A", "A", "A"},
         {{EditKind::kRemove, 3, ""}, {EditKind::kRemove, 0, ""}}},
        {"remove rows beyond one by one",
         {"A", "A", "A", "A", "A", "A"},
         {{EditKind::kRemove, 1, ""},
          {EditKind::kRemove, 1, ""},
          {EditKind::kRemove, 1, ""},
          {EditKind::kRemove, 0, ""}}},
        {"an ID given among the ID's rows", {"A", "B", "A", "A"}, {{EditKind::kSetId, 1, "A"}}},
        {"an ID taken from the first, a row beyond moving up", {"A", "A", "A", "A", "B"}, {{EditKind::kSetId, 0, "B"}}},
        {"an unpaired row's ID given and taken back",
         {"A", "A", "A", "A"},
         {{EditKind::kSetId, 3, "C"}, {EditKind::kSetId, 3, "A"}, {EditKind::kRemove, 1, ""}}},
    };
    for (const RowEditCase& each : cases) {
        SCOPED_TRACE(each.name);
        std::vector<Pair> rows;
        for (const std::string& id : each.tableIds) rows.push_back({id, "x"});
        StringTable table = TableOf(rows);
        ReferenceTable reference(TableOf(source), "ref.txt");
        reference.PairWith(table);
        for (const RowEdit& edit : each.edits) {
            // Paired ahead of the edit, so that it still holds the old pairs when they are
            // compared below.
            ReferenceTable before(TableOf(source), "ref.txt");
            before.PairWith(table);
            std::vector<int> told;
            // The table is edited first and the reference told after, with the same row number;
            // for a removal that is the place of a row already gone.
            switch (edit.kind) {
            case EditKind::kInsert:
                table.InsertItem(edit.row, edit.id);
                told = reference.RowInserted(table, edit.row);
                break;
            case EditKind::kRemove:
                table.DeleteItem(edit.row);
                told = reference.RowRemoved(table, edit.row);
                break;
            case EditKind::kSetId:
                table.SetItemText(edit.row, StringTable::kIdColumn, edit.id);
                told = reference.TextChanged(table, edit.row, StringTable::kIdColumn);
                break;
            }
            ExpectSameAsPairedAnew(source, table, reference);
            const int count = table.GetItemCount();
            // Takes back the edit's effect on the count, a true comparison being 1: three rows
            // after a removal were four before it, and three after an insertion were two.
            const int countBefore = count + (edit.kind == EditKind::kRemove) - (edit.kind == EditKind::kInsert);
            EXPECT_EQ(told,
                      RowsPairedOtherwise(ReferenceRows(before, countBefore), ReferenceRows(reference, count), edit));
        }
    }
}

// A Value edit tells only its own row; an ID edit tells the rows whose pairs it moved.
TEST(ReferenceTableTest, TellsTheRowsAnEditChanged) {
    const std::vector<Pair> source = {{"A", "one"}, {"A", "two"}};
    StringTable table = TableOf({{"A", "one"}, {"A", "zwei"}, {"B", "x"}});
    ReferenceTable reference(TableOf(source), "ref.txt");
    reference.PairWith(table);
    // The new value equals the source of the second A, so the row stops being translated while its
    // pair stays.
    table.SetItemText(1, StringTable::kValueColumn, "two");
    EXPECT_EQ(reference.TextChanged(table, 1, StringTable::kValueColumn), std::vector<int>{1});
    table.SetItemText(0, StringTable::kIdColumn, "B");
    // Row 0 loses its pair, and row 1, now the first A, moves from reference row 1 to 0. Row 2 is
    // not told: it had no pair and still has none.
    EXPECT_EQ(reference.TextChanged(table, 0, StringTable::kIdColumn), (std::vector<int>{0, 1}));
    EXPECT_EQ(ReferenceRows(reference, 3), (std::vector<int>{-1, 0, -1}));
    // The call names the ID column, but row 1 has the same ID as before, so no row is told.
    EXPECT_TRUE(reference.TextChanged(table, 1, StringTable::kIdColumn).empty()) << "a check mark moves no pair";
}

}  // namespace
}  // namespace murvo::exchange
