// SPDX-License-Identifier: GPL-3.0-or-later
// Search: find-next in each direction and column, the command word taken by the timer, and
// the one search window.
#include <QApplication>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <set>

#include "Eventually.h"
#include "MainWindowFixture.h"
#include "Prompts.h"
#include "ShotsFolder.h"

namespace {

// Windows-1252: 0xC9 is 'É', 0xE9 is 'é'.
const std::vector<Row> kRows = {
    {"Alpha", "red apple"},
    {"beta", "green ABC"},
    {"GAMMA", "blue abc"},
    {"delta",
     "\xC9"
     "clair"},
    {"alphabet",
     "\xE9"
     "clair"},
};

// Kept apart from -1, which stands for no current entry in the start column.
constexpr int kEnd = -2;  // "End of list reached"
// These are the values the search window keeps in m_nTarget and m_nDirection, so the cases can
// assign them directly.
constexpr int kIds = 0, kValues = 1;
constexpr int kDown = 0, kUp = 1;
// The row selected before each find. It is independent of the start row, so a miss can be seen to
// leave the selection alone.
constexpr int kClickedRow = 2;

struct FindCase {
    const char* name;
    int target;
    int direction;
    int start;  // the current entry before the search
    std::string text;
    int expected;  // the row found, or kEnd
};

// The search begins one entry beyond the start and does not wrap. No current entry counts like
// entry 0: going down, "alpha" passes over row 0 and hits row 4, and going up ends at once. A
// start of 10 in this table of 5 ends going down and begins at row 4 going up. An empty text
// matches any entry, so it moves by one. ASCII letters match in either case; the accented capital
// and small letter do not match each other.
const FindCase kFindCases[] = {
    {"NoCurrentEntryDownSkipsEntryZero", kIds, kDown, -1, "alpha", 4},
    {"NoCurrentEntryUpEndsAtOnce", kIds, kUp, -1, "alpha", kEnd},
    {"DownFoldsCapitals", kIds, kDown, 0, "ALPHA", 4},
    {"UpReachesEntryZero", kIds, kUp, 4, "alpha", 0},
    {"UpFoldsToCapitals", kIds, kUp, 4, "gamma", 2},
    {"DownFromTheLastEntryEnds", kIds, kDown, 4, "", kEnd},
    {"UpFromEntryZeroEnds", kIds, kUp, 0, "", kEnd},
    {"EmptyTextMovesOneDown", kIds, kDown, 1, "", 2},
    {"EmptyTextMovesOneUp", kIds, kUp, 3, "", 2},
    {"ValuesDownLowerFindsUpper", kValues, kDown, 0, "abc", 1},
    {"ValuesDownUpperFindsLower", kValues, kDown, 1, "ABC", 2},
    {"ValuesNeverLookAtIds", kValues, kUp, 4, "alpha", kEnd},
    {"IdsNeverLookAtValues", kIds, kDown, 0, "apple", kEnd},
    {"AccentedCapitalMatchesOnlyItself", kValues, kDown, 0,
     "\xC9"
     "CLAIR",
     3},
    {"AccentedCapitalDoesNotFindSmall", kValues, kDown, 3,
     "\xC9"
     "clair",
     kEnd},
    {"AccentedSmallDoesNotFindCapital", kValues, kUp, 4,
     "\xE9"
     "clair",
     kEnd},
    {"PastTheCountDownEnds", kIds, kDown, 10, "", kEnd},
    {"PastTheCountUpBeginsAtTheLastEntry", kIds, kUp, 10, "", 4},
};

class SearchTest : public MainWindowFixture {
protected:
    CSearchDialog& Search() { return Dlg().m_searchDlg; }
    // Looked up on each call, because after Cancel there is no window until the next Search.
    widgets::ByteLineEdit* FindBox() { return qobject_cast<widgets::ByteLineEdit*>(Search().GetDlgItem(1009)); }
    QRadioButton* Radio(int id) { return qobject_cast<QRadioButton*>(Search().GetDlgItem(id)); }
    void Press(int button) {
        QTest::mouseClick(qobject_cast<QPushButton*>(Search().GetDlgItem(button)), Qt::LeftButton);
    }
    // One tick of the main window's timer, without waiting for it.
    void Tick() { Dlg().OnTimer(ids::kSearchTimer); }

    std::set<int> SelectedRows() {
        std::set<int> rows;
        for (const QModelIndex& index : Dlg().m_list.View()->selectionModel()->selectedRows()) rows.insert(index.row());
        return rows;
    }
    // Opens the search window and fills it as the user would.
    void OpenAndFill(const QString& text, int target, int direction) {
        Dlg().SendCommand(ids::kSearch);
        ASSERT_NE(Search().Window(), nullptr);
        FindBox()->setText(text);
        // click() also sends the clicked signal, which setChecked() would not. 1019 and 1021
        // choose IDs or values, 1017 and 1018 down or up.
        Radio(target == kIds ? 1019 : 1021)->click();
        Radio(direction == kDown ? 1017 : 1018)->click();
    }
    bool EndReported(std::size_t index) {
        return prompts.messages.size() > index && prompts.messages[index].text == "End of list reached" &&
               prompts.messages[index].type == MB_OK;
    }
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindNextTest : public SearchTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindNextTest, FindsTheNextHitOrTheEnd) {
    const FindCase& c = GetParam();
    Load(kRows);
    // The click selects row 2 and fills the boxes, while SetCurrent() below moves only the current
    // entry. That way the search starts from c.start, and a change of selection or boxes can only
    // come from the search.
    ClickRow(kClickedRow);
    Search().m_nTarget = c.target;
    Search().m_nDirection = c.direction;
    Search().m_strFind = c.text;
    Dlg().Document().SetCurrent(c.start);
    const Row shown{BoxBytes(ids::kIdBox), BoxBytes(ids::kValueBox)};
    if (c.expected == kEnd) prompts.AnswerMessage(IDOK);

    Dlg().FindNext();

    if (c.expected == kEnd) {
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(EndReported(0));
        EXPECT_EQ(prompts.messages[0].caption, platform::AfxGetAppName());
        // Without a hit the current entry stays, none included.
        EXPECT_EQ(Dlg().Document().Current(), c.start);
        EXPECT_EQ(SelectedRows(), std::set<int>{kClickedRow});
        EXPECT_EQ((Row{BoxBytes(ids::kIdBox), BoxBytes(ids::kValueBox)}), shown);
    } else {
        EXPECT_TRUE(prompts.messages.empty());
        EXPECT_EQ(Dlg().Document().Current(), c.expected);
        EXPECT_EQ(SelectedRows(), std::set<int>{c.expected});
        EXPECT_EQ(Dlg().m_list.View()->currentIndex().row(), c.expected);
        // A window remembers its focus widget even while another window is active, so this needs
        // no activation.
        EXPECT_EQ(Dlg().Window()->focusWidget(), Dlg().m_list.View());
        // The hit is taken into the boxes as a click takes a row.
        const Row& hit = kRows[static_cast<std::size_t>(c.expected)];
        EXPECT_EQ(BoxBytes(ids::kIdBox), hit.id);
        EXPECT_EQ(BoxBytes(ids::kValueBox), hit.value);
        EXPECT_EQ(Dlg().m_list.GetSelectionMark(), c.expected);
        // The boxes equal the entry just taken, so there is nothing to apply yet.
        EXPECT_FALSE(Enabled(ids::kApply));
        EXPECT_TRUE(Enabled(ids::kAdvanced));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FindNextTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SearchTest, ApplyAfterAHitWritesOnlyTheFoundEntry) {
    Load(kRows);
    ClickRow(0);
    // Target and direction are left at their defaults, IDs and down: from row 0 that reaches
    // "GAMMA" in row 2, as case is ignored.
    Search().m_strFind = "gamma";
    Dlg().FindNext();
    ASSERT_EQ(Dlg().Document().Current(), 2);
    Type(ids::kIdBox, "GAMMA2");
    ASSERT_TRUE(Enabled(ids::kApply));
    Dlg().SendCommand(ids::kApply);
    // Row 0 was clicked and row 2 found, so a write to the clicked row would show up here.
    std::vector<Row> expected = kRows;
    expected[2].id = "GAMMA2";
    EXPECT_EQ(Rows(), expected);
}

TEST_F(SearchTest, AHitGivesTheKeysToTheListInTheActiveMainWindow) {
    Load(kRows);
    OpenAndFill("abc", kValues, kDown);
    // The search window has to be active first, or the check that the main window becomes active
    // would prove nothing.
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Search().Window());
    Press(1001);
    ASSERT_EVENTUALLY_EQ(Dlg().Document().Current(), 1);
    ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    EXPECT_EQ(QGuiApplication::focusWindow(), Dlg().Window()->windowHandle());
    ASSERT_EQ(QApplication::focusWidget(), Dlg().m_list.View());
    EXPECT_TRUE(Search().Window()->isVisible());
    SaveShot(Dlg().Window(), "search-hit.png");

    // The arrow keys move from the hit, as from a clicked row.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Moving from row 1 to row 2 shows that the hit set the list's own current index, not just the
    // highlight.
    EXPECT_EQ(Dlg().m_list.View()->currentIndex().row(), 2);
    EXPECT_EQ(Dlg().m_list.GetSelectionMark(), 2);
}

TEST_F(SearchTest, AnEmptyTableEndsInBothDirections) {
    for (int direction : {kDown, kUp}) {
        Search().m_nDirection = direction;
        prompts.AnswerMessage(IDOK);
        Dlg().FindNext();
        EXPECT_TRUE(EndReported(prompts.messages.size() - 1)) << "direction " << direction;
        EXPECT_EQ(Dlg().Document().Current(), -1);
    }
}

TEST_F(SearchTest, FindNextPressesWalkTheMatchesAndEndAtEitherEnd) {
    Load(kRows);
    OpenAndFill("ABC", kValues, kDown);
    // Down from no current entry: rows 1 and 2, then the end, again; then Up back to row 1.
    const struct {
        int direction;
        int expected;
    } presses[] = {{kDown, 1}, {kDown, 2}, {kDown, kEnd}, {kDown, kEnd}, {kUp, 1}, {kUp, kEnd}};
    // An end leaves the current entry at row 2, so the first press up finds row 1; the next sees
    // only "red apple" in row 0 and ends.
    for (const auto& press : presses) {
        Radio(press.direction == kDown ? 1017 : 1018)->click();
        const std::size_t asked = prompts.messages.size();
        if (press.expected == kEnd) prompts.AnswerMessage(IDOK);
        Press(1001);
        // The click only leaves the word; nothing is searched until the timer runs, so it can
        // still be read here.
        EXPECT_EQ(Search().m_strCommand, "search");
        // The real timer takes the word.
        ASSERT_EVENTUALLY(Search().m_strCommand.empty());
        if (press.expected == kEnd) {
            EXPECT_TRUE(EndReported(asked));
        } else {
            EXPECT_EQ(prompts.messages.size(), asked);
            EXPECT_EQ(Dlg().Document().Current(), press.expected);
        }
    }
    EXPECT_EQ(Search().m_strFind, "ABC");
    EXPECT_EQ(Search().m_nTarget, kValues);
}

TEST_F(SearchTest, TwoPressesInOneTickRunOneSearch) {
    Load(kRows);
    OpenAndFill("", kIds, kDown);
    // What the clicks run, with no event between them.
    Search().SendCommand(1001);
    // An empty text matches any entry and the first search lands on row 1, so a second one would
    // have gone on to row 2.
    Search().SendCommand(1001);
    Tick();
    EXPECT_EQ(Dlg().Document().Current(), 1);
    Tick();
    EXPECT_EQ(Dlg().Document().Current(), 1) << "an empty word does nothing";
}

TEST_F(SearchTest, FindNextThenCancelInOneTickClosesWithoutSearching) {
    Load(kRows);
    OpenAndFill("beta", kIds, kDown);
    Search().SendCommand(1001);
    // One word is held at a time, so Cancel overwrites the search that has not run yet. "beta" in
    // row 1 would otherwise have become current.
    Search().SendCommand(1020);
    ASSERT_NE(Search().Window(), nullptr) << "Cancel leaves closing to the timer";
    Tick();
    EXPECT_EQ(Search().Window(), nullptr);
    EXPECT_EQ(Search().m_strCommand, "");
    EXPECT_EQ(Dlg().Document().Current(), -1);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(SearchTest, AfterCancelTheWindowGoesAtTheNextTickAndReopensWithTheLastFindNext) {
    Load(kRows);
    OpenAndFill("gamma", kValues, kUp);
    // No value contains "gamma", so this press ends in a message; it is still the press that
    // stores text, column and direction for the next opening.
    prompts.AnswerMessage(IDOK);
    Press(1001);
    ASSERT_EVENTUALLY(Search().m_strCommand.empty());
    // Typed and abandoned: not kept.
    FindBox()->setText("abandoned");
    Radio(1017)->click();
    Press(1020);
    ASSERT_EVENTUALLY_EQ(Search().Window(), nullptr);

    Dlg().SendCommand(ids::kSearch);
    ASSERT_NE(Search().Window(), nullptr);
    EXPECT_EQ(FindBox()->text(), "gamma");
    EXPECT_TRUE(Radio(1018)->isChecked());
    EXPECT_TRUE(Radio(1021)->isChecked());
    EXPECT_EQ(Search().Window()->focusWidget(), FindBox()) << "the focus starts in the edit box";
}

TEST_F(SearchTest, FindNextWithACharacterTheCodePageCannotHoldDoesNotSearch) {
    Load(kRows);
    OpenAndFill("beta", kIds, kDown);
    Search().SendCommand(1001);
    Tick();
    ASSERT_EQ(Dlg().Document().Current(), 1);
    // The Greek capital omega has no place in Windows-1252. The refusal comes from the command
    // itself, without a tick, and must leave the word empty and the last text as it was.
    FindBox()->setText(QString::fromUtf8("\u03A9"));
    prompts.AnswerMessage(IDOK);
    Search().SendCommand(1001);
    EXPECT_EQ(Search().m_strCommand, "") << "no search for the text before";
    EXPECT_EQ(Search().m_strFind, "beta");
    EXPECT_EQ(prompts.messages.size(), 1u) << "the refusal is told";
}

TEST_F(SearchTest, ASecondSearchKeepsOneWindowAtTheMainWindowsClientOrigin) {
    Load(kRows);
    Dlg().SendCommand(ids::kSearch);
    QDialog* first = Search().Window();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Search");
    EXPECT_EQ(first->pos(), Dlg().ClientArea()->mapToGlobal(QPoint(0, 0)));
    FindBox()->setText("typed");

    Dlg().SendCommand(ids::kSearch);
    EXPECT_EQ(Search().Window(), first);
    EXPECT_EQ(FindBox()->text(), "typed") << "the open window keeps what is being typed";

    // Esc hides the window; the next Search shows one window again, filled from the members.
    QTest::keyClick(first, Qt::Key_Escape);
    // Either is accepted after Esc: the window gone or merely hidden.
    EXPECT_FALSE(Search().Window() != nullptr && Search().Window()->isVisible());
    Dlg().SendCommand(ids::kSearch);
    ASSERT_NE(Search().Window(), nullptr);
    EXPECT_TRUE(Search().Window()->isVisible());
    // "typed" was never taken by a Find Next, so the member that fills the box is still empty.
    EXPECT_EQ(FindBox()->text(), "");
    // Counts over the whole application, so a second window left behind by an earlier Search would
    // be seen.
    int searchWindows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowTitle() == "Search" && widget->isVisible()) ++searchWindows;
    EXPECT_EQ(searchWindows, 1);

    if (const char* shots = std::getenv("MURVO_SHOTS")) {
        QPixmap picture = Dlg().Window()->grab();
        QPainter painter(&picture);
        // Each grab holds one window only, so the search window is painted in at its distance from
        // the main window's origin.
        const QPoint offset = Search().Window()->pos() - Dlg().Window()->mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(offset, Search().Window()->grab());
        painter.end();
        picture.save(QString(shots) + "/search-over-main.png");
    }
}

}  // namespace
