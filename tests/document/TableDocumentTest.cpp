// SPDX-License-Identifier: GPL-3.0-or-later
// The document announces each change once it is complete, with the rows it touched, and tells
// the views of the current entry's texts only when that entry changed.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>
#include <vector>

#include "TableDocument.h"
#include "UndoCommands.h"

namespace {

using murvo::StringTable;

void Fill(TableDocument& document, int rows) {
    ASSERT_TRUE(document
                    .Load([rows](StringTable& table) {
                        StringTable read;
                        for (int row = 0; row < rows; ++row) read.AppendRow("id" + std::to_string(row), "value");
                        table.ReplaceRows(std::move(read));
                        return murvo::Status::Ok();
                    })
                    .ok());
}

struct ChangeCase {
    const char* name;
    std::function<void(TableDocument&)> change;
    // The rows rowsChanged names, and whether the current entry (row 2) heard of it.
    int first;
    int last;
    bool entryChanged;
};

class DocumentChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(DocumentChangeTest, AnnouncesTheRowsOnceAndTheCurrentEntryWhenTouched) {
    const ChangeCase& c = GetParam();
    TableDocument document;
    Fill(document, 5);
    document.MakeCurrent(2);
    QSignalSpy rows(&document, &TableDocument::rowsChanged);
    QSignalSpy entry(&document, &TableDocument::entryChanged);

    c.change(document);

    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows[0][0].toInt(), c.first);
    EXPECT_EQ(rows[0][1].toInt(), c.last);
    EXPECT_EQ(entry.count(), c.entryChanged ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DocumentChangeTest,
    ::testing::Values(ChangeCase{"BothTextsOfTheCurrentEntry", [](TableDocument& d) { d.SetTexts(2, "new", "texts"); },
                                 2, 2, true},
                      ChangeCase{"AnotherEntry", [](TableDocument& d) { d.SetItemText(3, 1, "other"); }, 3, 3, false},
                      ChangeCase{"ARowRemovedBeforeIt", [](TableDocument& d) { d.DeleteItem(0); }, 0, 4, true},
                      ChangeCase{"ARowAddedAfterIt", [](TableDocument& d) { d.InsertItem(5, "added"); }, 5, 5, false},
                      ChangeCase{"ACheckMark", [](TableDocument& d) { d.SetCheck(4, true); }, 4, 4, false},
                      ChangeCase{"ABatch",
                                 [](TableDocument& d) {
                                     d.Edit([](StringTable& table) {
                                         table.BeginBatch();
                                         table.SetItemText(0, 0, "a");
                                         table.SetItemText(1, 0, "b");
                                         table.EndBatch();
                                     });
                                 },
                                 0, 4, true}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(TableDocumentTest, ALoadLeavesNoCurrentEntryNoStepAndNothingUnsaved) {
    TableDocument document;
    Fill(document, 3);
    document.MakeCurrent(1);
    document.PushTextsChanged("Apply", std::vector<murvo::TextChange>{{1, 0, "id1"}});
    ASSERT_TRUE(document.IsModified());
    QSignalSpy current(&document, &TableDocument::currentChanged);

    Fill(document, 2);
    EXPECT_EQ(document.Current(), -1);
    EXPECT_EQ(document.SelectionMark(), -1);
    EXPECT_EQ(document.Count(), 2u);
    EXPECT_FALSE(document.UndoStack().canUndo());
    EXPECT_FALSE(document.IsModified());
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toInt(), -1);
}

TEST(TableDocumentTest, AFailedLoadLeavesEverythingAsItWas) {
    TableDocument document;
    Fill(document, 3);
    document.MakeCurrent(1);
    document.SetModified(true);
    const murvo::Status failed =
        document.Load([](StringTable&) { return murvo::Status::Fail("Cannot load x: it is not a table."); });
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(document.Current(), 1);
    EXPECT_EQ(document.SelectionMark(), 1);
    EXPECT_EQ(document.Count(), 3u);
    EXPECT_TRUE(document.IsModified());
}

// An undo step acts on the document and makes current the entry it was made at.
TEST(TableDocumentTest, UndoPutsTheTextsAndTheCurrentEntryBack) {
    TableDocument document;
    Fill(document, 3);
    document.MakeCurrent(0);
    const CurrentEntry before = document.CurrentEntryNow();
    document.MakeCurrent(2);
    std::vector<murvo::TextChange> old = undo::TextsOfRow(document, 2);
    document.SetTexts(2, "changed", "too");
    document.PushTextsChanged("Apply", std::move(old), before);
    QSignalSpy revealed(&document, &TableDocument::entryRevealed);

    document.UndoStack().undo();
    EXPECT_EQ(document.Text(2, 0), "id2");
    EXPECT_EQ(document.Current(), 0);
    EXPECT_FALSE(document.IsModified());
    document.UndoStack().redo();
    EXPECT_EQ(document.Text(2, 0), "changed");
    EXPECT_EQ(document.Current(), 2);
    ASSERT_EQ(revealed.count(), 2);
    EXPECT_EQ(revealed[1][0].toInt(), 2);
}

// The suggestions' index is made on a thread of its own while the reference is open; asking
// for it waits, and a reference taken or closed meanwhile waits for the thread first.
TEST(TableDocumentTest, TheSuggestionsIndexMadeOnItsThreadIsWaitedFor) {
    TableDocument document;
    for (int round = 0; round < 3; ++round) {
        StringTable sources;
        for (int row = 0; row < 2000; ++row)
            sources.AppendRow("id" + std::to_string(row), "Open the gate " + std::to_string(row));
        document.TakeReference(
            std::make_unique<murvo::exchange::ReferenceTable>(std::move(sources), "MurvoEnglish.bin"));
        if (round == 1) continue;  // replaced while its index may still be being made
        EXPECT_NE(document.SuggestionIndex(), nullptr);
    }
    document.CloseReference();
    EXPECT_EQ(document.SuggestionIndex(), nullptr);
}

// The document pairs its reference with the table and keeps the pairs through every change,
// with no view watching; while a row's change is told, it names the other rows it re-paired.
TEST(TableDocumentTest, TheReferenceFollowsEveryChangeWithoutAView) {
    TableDocument document;
    Fill(document, 3);  // id0 id1 id2, every Value "value"
    StringTable sources;
    for (const char* id : {"id1", "id2", "id2"}) sources.AppendRow(id, "value");
    document.TakeReference(std::make_unique<murvo::exchange::ReferenceTable>(std::move(sources), "MurvoEnglish.bin"));
    const murvo::exchange::ReferenceTable& reference = *document.Reference();
    const auto pairs = [&] {
        std::vector<int> rows;
        for (int row = 0; row < static_cast<int>(document.Count()); ++row)
            rows.push_back(reference.ReferenceRowOf(row));
        return rows;
    };
    EXPECT_EQ(pairs(), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(reference.TranslatedCount(), 0u);

    std::vector<int> repairedWhenTold;
    QObject::connect(&document, &TableDocument::textChanged, [&] { repairedWhenTold = document.RowsRepaired(); });
    // id0 becomes a second id2: it takes the ID's first occurrence, and row 2 moves to the next.
    document.SetItemText(0, StringTable::kIdColumn, "id2");
    EXPECT_EQ(pairs(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(repairedWhenTold, (std::vector<int>{0, 2}));
    EXPECT_TRUE(document.RowsRepaired().empty());

    document.SetItemText(1, StringTable::kValueColumn, "translated");
    EXPECT_EQ(reference.TranslatedCount(), 1u);
    document.DeleteItem(0);
    EXPECT_EQ(pairs(), (std::vector<int>{0, 1}));
    document.InsertItem(0, "id1");
    EXPECT_EQ(pairs(), (std::vector<int>{0, -1, 1}));
    // A batch is paired anew as a whole.
    Fill(document, 3);
    EXPECT_EQ(pairs(), (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(reference.TranslatedCount(), 0u);
}

}  // namespace
