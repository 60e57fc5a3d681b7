// SPDX-License-Identifier: GPL-3.0-or-later
// The filter bar: Ctrl+L and typing narrow the list, "N of M" counts, Escape shows every entry
// again, and every command keeps acting on the entries of the table, not on rows of the view.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include "Eventually.h"
#include "FilterBar.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"
#include "StringTableModel.h"
#include "resource.h"

namespace {

// "menu" is in the IDs of rows 0 and 1 and the Value of row 4.
const std::vector<Row> kRows = {
    {"MENU_START", "Start the game"}, {"menu_quit", "Leave"},         {"DLG_HELLO", "Hello, traveller"},
    {"dlg_bye", "Farewell, friend"},  {"ITEM_SWORD", "A Menu sword"}, {"item_shield", "Shield"},
};

// The tests keep two row numbers apart: view rows are counted in the filtered list, table rows in
// the whole table. With "menu" in the box the list shows table rows 0, 1 and 4 as view rows 0, 1
// and 2, so view row 2 and table row 4 are the same entry. ClickRow and CheckShownRow take view
// rows, while Rows(), Current() and GetSelectionMark() speak of table rows.
class FilterTest : public MainWindowFixture {
protected:
    void SetUp() override {
        MainWindowFixture::SetUp();
        Load(kRows);
        Dlg().Window()->activateWindow();
        // Activation arrives through the event loop, and the shortcut and typed keys need an
        // active window, so no test starts before it.
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    }

    // Ctrl+L, then `text` typed key by key into the box that has the focus.
    void FilterByKeys(const QString& text) {
        PressKey(Qt::Key_L, Qt::ControlModifier);
        // The bar does not exist before the first Ctrl+L, so the pointer is checked before Box()
        // is called on it. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(Bar() != nullptr);
        ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), Bar()->Box());
        TypeKeys(text);
    }

    // Null until the filter is first asked for, and again after RestartWindow. Escape only hides
    // the bar, so the pointer stays usable after it.
    widgets::FilterBar* Bar() { return Dlg().Filter().Bar(); }
    // The IDs of the rows the list shows, top to bottom.
    std::vector<std::string> ShownIds() {
        std::vector<std::string> ids;
        // The view's own model is read, so the result follows the filter, unlike Rows(), which
        // gives the whole table.
        const QAbstractItemModel* model = Dlg().m_list.View()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            ids.push_back(model->index(row, 0).data().toString().toStdString());
        return ids;
    }
    std::string CountLabel() { return Dlg().GetDlgItem(ids::kCountLabel)->property("text").toString().toStdString(); }
    // The check box of the list's row `viewRow`, turned on as a click on it does.
    void CheckShownRow(int viewRow) {
        QAbstractItemModel* model = Dlg().m_list.View()->model();
        ASSERT_TRUE(model->setData(model->index(viewRow, 0), Qt::Checked, Qt::CheckStateRole));
    }
    // Runs Add or Advanced and applies `id` and `value` in the Advanced Edit window it opens.
    void RunAdvancedEdit(int command, const QString& id, const QString& value) {
        bool opened = false;
        // Queued before the command is sent, because SendCommand does not return until the window
        // it opens is closed. The timer fires in that window's event loop.
        QTimer::singleShot(0, [&] {
            CAdvancedEdit& edit = Dlg().m_advancedDlg;
            // Without an open window `opened` stays false and the check below reports it, instead
            // of a null pointer being used here.
            if (edit.Window() == nullptr) return;
            opened = true;
            qobject_cast<widgets::ByteLineEdit*>(edit.GetDlgItem(ids::kIdBox))->setText(id);
            qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox))->setPlainText(value);
            edit.SendCommand(ids::kApply);
        });
        Dlg().SendCommand(command);
        EXPECT_TRUE(opened);
    }
    // Find-next of `text` in `column` in `direction`, as the search window's Find Next runs it.
    void FindNext(const std::string& text, int column, murvo::SearchDirection direction) {
        // The search fields are set directly, so the search window need not be opened.
        Dlg().m_searchDlg.m_strFind = text;
        Dlg().m_searchDlg.m_nTarget = column;
        Dlg().FindNext(direction);
    }
};

TEST_F(FilterTest, CtrlLAndTypingNarrowTheListToIdsAndValuesHoldingTheText) {
    EXPECT_EQ(Bar(), nullptr) << "no bar until asked for";
    // The mixed case shows that matching ignores case: "MENU_START" and "menu_quit" match by ID,
    // and ITEM_SWORD by its Value "A Menu sword".
    FilterByKeys("MeNu");
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_quit", "ITEM_SWORD"}));
    EXPECT_EQ(Bar()->CountText(), "3 of 6");
    EXPECT_EQ(CountLabel(), "6") << "the count label keeps the table's count";
    EXPECT_EQ(Rows(), kRows) << "the table is not changed";
    // The box now holds "MeNu_". ITEM_SWORD drops out, since the text must be found whole in one
    // column: its Value has a space after "Menu", and the underscore in its ID does not follow
    // "menu".
    TypeKeys("_");
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_quit"}));
    EXPECT_EQ(Bar()->CountText(), "2 of 6");
}

TEST_F(FilterTest, ALongerTextNarrowsTheRowsShownOfALongTable) {
    std::vector<Row> rows;
    // Rows 3, 13, 23 and 33 get "a menu". Row 23 is then changed to a Value holding "menu_", so
    // "menu" finds four rows and one more key leaves a single one.
    for (int row = 0; row < 40; ++row) rows.push_back({"row_" + std::to_string(row), row % 10 == 3 ? "a menu" : "x"});
    rows[23].value = "the menu_bar";
    Load(rows);
    FilterByKeys("menu");
    ASSERT_EQ(ShownIds(), (std::vector<std::string>{"row_3", "row_13", "row_23", "row_33"}));
    TypeKeys("_");
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"row_23"}));
    EXPECT_EQ(Bar()->CountText(), "1 of 40");
}

TEST_F(FilterTest, AnEmptiedBoxShowsEveryEntryAndKeepsTheBar) {
    FilterByKeys("dlg");
    ASSERT_EQ(Bar()->CountText(), "2 of 6");
    // One Backspace for each letter of "dlg".
    for (int key = 0; key < 3; ++key) PressKey(Qt::Key_Backspace);
    EXPECT_EQ(ShownIds().size(), kRows.size());
    EXPECT_EQ(Bar()->CountText(), "6 of 6");
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Bar()->Box());
}

TEST_F(FilterTest, EscapeShowsEveryEntryHidesTheBarAndGivesBackTheTemplatesGeometry) {
    QDialog* window = Dlg().Window();
    const QSize windowSize = window->size();
    const QRect client = Dlg().ClientArea()->geometry();
    // Each geometry is relative to the client area, so the places stay equal even while the client
    // area itself is moved down by the bar.
    const auto controlPlaces = [&] {
        std::vector<QRect> places;
        for (QObject* child : Dlg().ClientArea()->children())
            if (auto* widget = qobject_cast<QWidget*>(child)) places.push_back(widget->geometry());
        return places;
    };
    const std::vector<QRect> controls = controlPlaces();

    FilterByKeys("sword");
    // The window grows by the bar; the client area and its controls keep their size and places.
    ASSERT_EVENTUALLY_EQ(window->height(), windowSize.height() + Bar()->height());
    ASSERT_EVENTUALLY_EQ(Dlg().ClientArea()->size(), client.size());
    EXPECT_EQ(Dlg().ClientArea()->y(), client.y() + Bar()->height());
    EXPECT_EQ(controlPlaces(), controls);
    QTest::qWait(50);
    const QString shot = QString::fromStdString(PathIn("filter-bar.png"));
    EXPECT_TRUE(window->grab().save(shot)) << shot.toStdString();
    // A non-empty MURVO_FILTER_SHOT names a path where a second copy of the picture is saved.
    if (const QByteArray keep = qgetenv("MURVO_FILTER_SHOT"); !keep.isEmpty()) window->grab().save(QString(keep));

    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(Bar()->isHidden());
    EXPECT_TRUE(Dlg().Window()->isVisible()) << "Escape in the bar does not end the window";
    EXPECT_EQ(ShownIds().size(), kRows.size());
    // Without a filter there is no row list at all, rather than one that names every row.
    EXPECT_EQ(Dlg().m_list.FilteredRows(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), Dlg().m_list.View());
    ASSERT_EVENTUALLY_EQ(window->size(), windowSize);
    EXPECT_EQ(Dlg().ClientArea()->geometry(), client);
    EXPECT_EQ(controlPlaces(), controls);
}

TEST_F(FilterTest, TheNextStartHasTheWindowsSizeWithoutTheBar) {
    const QSize windowSize = Dlg().Window()->size();
    FilterByKeys("menu");
    // The window must have grown before the restart; otherwise the size compared below would prove
    // nothing about leaving out the bar.
    ASSERT_EVENTUALLY(Dlg().Window()->height() > windowSize.height());
    RestartWindow();
    EXPECT_EQ(Dlg().Window()->size(), windowSize);
    EXPECT_EQ(Dlg().Filter().Bar(), nullptr);
}

TEST_F(FilterTest, AClickTakesTheTableRowAndApplyWritesIt) {
    FilterByKeys("menu");
    ClickRow(2);
    // The mark is the table row 4, not the clicked view row 2.
    EXPECT_EQ(Dlg().m_list.GetSelectionMark(), 4);
    EXPECT_EQ(Dlg().Document().Current(), 4);
    EXPECT_EQ(BoxBytes(ids::kIdBox), "ITEM_SWORD");
    EXPECT_EQ(BoxBytes(ids::kValueBox), "A Menu sword");
    EXPECT_TRUE(Dlg().m_list.View()->model()->index(2, 1).data(Qt::ToolTipRole).toString().contains("sword"))
        << "the tip shows the Value of the row shown";

    Type(ids::kValueBox, "A menu shield");
    // "A menu shield" still holds "menu", so the entry stays listed and selected, and the next
    // Apply writes to it without another click.
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows()[4], (Row{"ITEM_SWORD", "A menu shield"}));
    EXPECT_EQ(Rows()[2], kRows[2]) << "view row 2 is not table row 2";
    // A Value that no longer holds the text takes its row out of the list.
    Type(ids::kValueBox, "A shield");
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_quit"}));
    EXPECT_EQ(Bar()->CountText(), "2 of 6");
}

TEST_F(FilterTest, AdvancedEditsTheMarkedTableRow) {
    FilterByKeys("menu");
    ClickRow(1);
    // The new ID still holds "menu", so the entry keeps its place as view row 1. Advanced stores
    // the tag as a code: "Quit<TextColor1>" becomes "Quit~1".
    RunAdvancedEdit(ids::kAdvanced, "menu_exit", "Quit<TextColor1>");
    EXPECT_EQ(Rows()[1], (Row{"menu_exit", "Quit~1"}));
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_exit", "ITEM_SWORD"}));
}

TEST_F(FilterTest, AddAppendsToTheTableAndTheListShowsItOnlyWhenItHoldsTheText) {
    FilterByKeys("menu");
    // Both entries go to the end of the table, as rows 6 and 7. NEW_MENU matches by its ID and is
    // listed; "other" matches in neither column and is counted only in the 8.
    RunAdvancedEdit(ids::kAdd, "NEW_MENU", "fresh");
    RunAdvancedEdit(ids::kAdd, "other", "plain");
    ASSERT_EQ(Rows().size(), 8u);
    EXPECT_EQ(Rows()[6], (Row{"NEW_MENU", "fresh"}));
    EXPECT_EQ(Rows()[7], (Row{"other", "plain"}));
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_quit", "ITEM_SWORD", "NEW_MENU"}));
    EXPECT_EQ(Bar()->CountText(), "4 of 8");
    EXPECT_EQ(CountLabel(), "8");
}

TEST_F(FilterTest, DeleteTakesEveryCheckedEntryOfTheTableAndUndoBringsThemBack) {
    // Row 5 is checked before the filter hides it; row 1 is checked in the filtered list.
    Dlg().Document().SetCheck(5, true);
    FilterByKeys("menu");
    CheckShownRow(1);
    EXPECT_EQ(Dlg().m_list.GetCheck(1), 1);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);
    ASSERT_EQ(prompts.messages.size(), 1u);
    // The 2 counts the hidden row 5 along with the checked row 1: a check mark counts whether or
    // not the filter shows its entry.
    EXPECT_EQ(prompts.messages[0].text, "Are you sure you want to delete all of these 2 items?");
    EXPECT_EQ(Rows(), (std::vector<Row>{kRows[0], kRows[2], kRows[3], kRows[4]}));
    EXPECT_EQ(CountLabel(), "4");
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "ITEM_SWORD"}));
    EXPECT_EQ(Bar()->CountText(), "2 of 4");

    // Undo puts both entries back at their old table rows, and the filter is applied to the
    // result: menu_quit is listed again, item_shield stays hidden.
    Dlg().SendCommand(ids::kUndo);
    EXPECT_EQ(Rows(), kRows);
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_quit", "ITEM_SWORD"}));
    EXPECT_EQ(Bar()->CountText(), "3 of 6");
}

TEST_F(FilterTest, DeleteWithoutCheckMarksTakesTheClickedTableRow) {
    FilterByKeys("menu");
    // With nothing checked, the click decides: view row 2 is table row 4, and the question names
    // that entry rather than DLG_HELLO, which is table row 2.
    ClickRow(2);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kDelete);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "Are you sure you want to delete the item with:\nID:\tITEM_SWORD\nValue:\tA Menu sword");
    EXPECT_EQ(Rows(), (std::vector<Row>{kRows[0], kRows[1], kRows[2], kRows[3], kRows[5]}));
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"MENU_START", "menu_quit"}));
}

TEST_F(FilterTest, FindNextWalksTheEntriesTheListShows) {
    FilterByKeys("menu");
    ClickRow(1);
    // Table rows 2 and 3 hold "_" too, but the filter hides them.
    FindNext("_", 0, murvo::SearchDirection::kDown);
    EXPECT_EQ(Dlg().Document().Current(), 4);
    // The same hit in view rows: table row 4 is the third row shown.
    EXPECT_EQ(Dlg().m_list.View()->selectionModel()->currentIndex().row(), 2);
    EXPECT_TRUE(prompts.messages.empty());
    // Row 5 holds "_" and is hidden: there is no further hit.
    prompts.AnswerMessage(IDOK);
    FindNext("_", 0, murvo::SearchDirection::kDown);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "End of list reached");
    EXPECT_EQ(Dlg().Document().Current(), 4);
    // An empty text matches any Value, so this steps to the previous entry shown: from table row 4
    // past the hidden rows 3 and 2 to row 1.
    FindNext("", 1, murvo::SearchDirection::kUp);
    EXPECT_EQ(Dlg().Document().Current(), 1);
}

TEST_F(FilterTest, TheSelectedEntryStaysSelectedWhileTheFilterShowsIt) {
    // Selected while unfiltered, where view row and table row are both 4. Under "sword" the entry
    // becomes view row 0, and the selection has to move with it while the mark stays 4.
    ClickRow(4);
    FilterByKeys("sword");
    EXPECT_EQ(Dlg().m_list.View()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(Dlg().m_list.View()->selectionModel()->selectedRows().front().row(), 0);
    EXPECT_EQ(Dlg().m_list.GetSelectionMark(), 4);
}

TEST_F(FilterTest, ANewTableIsFilteredByTheTextInTheBar) {
    FilterByKeys("menu");
    // The bar stays open across the load and its text is applied to the new rows: "a_menu" matches
    // by ID, "c" by its Value "Menus".
    Load({{"a_menu", "x"}, {"b", "y"}, {"c", "Menus"}});
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"a_menu", "c"}));
    EXPECT_EQ(Bar()->CountText(), "2 of 3");
}

}  // namespace
