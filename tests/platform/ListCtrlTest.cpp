// SPDX-License-Identifier: GPL-3.0-or-later
// The list control on a real view: what the user does to it, and what the model tells the view.
#include <gtest/gtest.h>

#include <QDialog>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "ByteText.h"
#include "Dialog.h"
#include "Eventually.h"
#include "Keyboard.h"
#include "ListCtrl.h"
#include "StringTableModel.h"
#include "resource.h"

namespace {

class ListWindow : public CDialog {
public:
    ListWindow() : CDialog(ids::kMainDialog) {}
    // Destroys the window while the list member still exists; by the time the base destructor
    // runs, the members of this class are gone.
    ~ListWindow() override { DestroyWindow(); }
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, 1000, list); }
    // Reads the mark inside the handler, so the log also shows that the mark was already set when
    // the owner was told.
    void OnListClick(int id) override { clicks.push_back({id, list.GetSelectionMark()}); }

    TableDocument document;
    CListCtrl list{document};
    std::vector<std::pair<int, int>> clicks;
};

class ListCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(window.Create(ids::kMainDialog));
        window.list.InsertColumn(0, "ID", 150);
        window.list.InsertColumn(1, "Value", 315);
        window.list.SetExtendedStyle(0x875);
        window.EnableControl(1000, TRUE);
        window.ShowWindow(SW_SHOW);
        window.document.Edit([](murvo::StringTable& table) {
            table.BeginBatch();
            for (int row = 0; row < 5; ++row) {
                table.InsertItem(row, "id" + std::to_string(row));
                table.SetItemText(row, 1, "value " + std::to_string(row));
            }
            table.EndBatch();
        });
    }

    // Asked for at each use instead of being kept, since the view is null after DestroyWindow and
    // has to be fetched again after the next Create.
    QTableView* View() { return window.list.View(); }
    // The rectangle is in viewport coordinates and follows moved columns and scrolling, so it must
    // be taken just before it is used.
    QRect Cell(int row, int column) { return View()->visualRect(View()->model()->index(row, column)); }
    // The click goes to the viewport, not the view, because that is where an item view takes its
    // mouse events and what the cell rectangles are relative to.
    void Click(QPoint at) { QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, at); }
    // The check box of a row's first cell, where the style draws it.
    QPoint CheckBoxOf(int row) {
        const QRect cell = Cell(row, 0);
        // The middle of the indicator plus a 3 pixel margin: with an indicator 16 pixels wide, 11
        // pixels from the cell's left edge.
        return {cell.left() + View()->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 3, cell.center().y()};
    }

    ListWindow window;
};

}  // namespace

TEST_F(ListCtrlTest, TheViewIsConfiguredAsTheListStylesAsk) {
    QTableView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 5);
    EXPECT_EQ(view->model()->headerData(0, Qt::Horizontal).toString(), "ID");
    EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), "Value");
    EXPECT_EQ(view->columnWidth(0), 150);
    EXPECT_EQ(view->columnWidth(1), 315);
    EXPECT_TRUE(view->showGrid());
    EXPECT_TRUE(view->horizontalHeader()->sectionsMovable());
    EXPECT_FALSE(view->isSortingEnabled());
    EXPECT_FALSE(view->verticalHeader()->isVisible());
    EXPECT_EQ(view->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(view->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    const QModelIndex id = view->model()->index(2, 0);
    EXPECT_EQ(view->model()->data(id).toString(), "id2");
    EXPECT_EQ(view->model()->data(id, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // An invalid value, unlike Unchecked, means that the view draws no box, so only the first
    // column has one.
    EXPECT_FALSE(view->model()->data(view->model()->index(2, 1), Qt::CheckStateRole).isValid());
    EXPECT_FALSE(view->model()->flags(id) & Qt::ItemIsEditable);
}

TEST_F(ListCtrlTest, AClickSetsTheSelectionMarkAndReachesTheOwner) {
    EXPECT_EQ(window.list.GetSelectionMark(), -1);
    Click(Cell(3, 1).center());
    EXPECT_EQ(window.list.GetSelectionMark(), 3);
    EXPECT_EQ(window.clicks, (std::vector<std::pair<int, int>>{{1000, 3}}));
    EXPECT_TRUE(View()->selectionModel()->isRowSelected(3, {}));
    EXPECT_EQ(window.list.GetCheck(3), 0) << "a click on the text leaves the check box";

    // Selecting from code moves the selection but not the mark.
    EXPECT_TRUE(window.list.SetItemState(1));
    EXPECT_TRUE(View()->selectionModel()->isRowSelected(1, {}));
    EXPECT_FALSE(View()->selectionModel()->isRowSelected(3, {}));
    EXPECT_EQ(View()->currentIndex().row(), 1);
    EXPECT_EQ(window.list.GetSelectionMark(), 3);
    // Rows run from 0 to 4, so row 9 is refused.
    EXPECT_FALSE(window.list.SetItemState(9));
}

TEST_F(ListCtrlTest, AClickOnACheckBoxTogglesThatRowOnly) {
    Click(CheckBoxOf(2));
    std::vector<int> checks;
    // Collects the whole column of checks, so a toggle that hit a neighbouring row would show too.
    for (int row = 0; row < window.list.GetItemCount(); ++row) checks.push_back(window.list.GetCheck(row));
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 1, 0, 0}));
    // A click on the box still counts as a click on its row, so the mark moves as well.
    EXPECT_EQ(window.list.GetSelectionMark(), 2);
    Click(CheckBoxOf(2));
    EXPECT_EQ(window.list.GetCheck(2), 0);
}

TEST_F(ListCtrlTest, DraggingAHeaderChangesOnlyTheScreen) {
    // Moves the drawn position only: the model's column numbers stay, which is why Cell(0, 1) now
    // lies to the left of Cell(0, 0).
    View()->horizontalHeader()->moveSection(1, 0);
    EXPECT_LT(Cell(0, 1).x(), Cell(0, 0).x()) << "Value is drawn first";
    EXPECT_EQ(window.list.GetItemText(0, 0), "id0");
    EXPECT_EQ(window.list.GetItemText(0, 1), "value 0");
    Click(Cell(4, 1).center());
    EXPECT_EQ(window.list.GetSelectionMark(), 4);
}

TEST_F(ListCtrlTest, ManyChangesReachTheViewAsOneReset) {
    QSignalSpy resets(View()->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removals(View()->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserts(View()->model(), &QAbstractItemModel::rowsInserted);
    window.document.SetCheck(1, true);
    window.document.SetCheck(3, true);
    EXPECT_EQ(window.document.DeleteCheckedItems(5), 2u);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removals.count(), 0);
    EXPECT_EQ(View()->model()->rowCount(), 3);
    EXPECT_EQ(View()->model()->data(View()->model()->index(1, 0)).toString(), "id2");

    window.document.Edit([](murvo::StringTable& table) {
        table.BeginBatch();
        for (int row = 3; row < 1000; ++row) table.InsertItem(row, "more");
        table.EndBatch();
    });
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(inserts.count(), 0);

    // Outside a batch a row is told on its own.
    window.document.InsertItem(1000, "last");
    EXPECT_EQ(inserts.count(), 1);
    window.document.Edit([](murvo::StringTable& table) { table.DeleteAllItems(); });
    EXPECT_EQ(View()->model()->rowCount(), 0);
}

TEST_F(ListCtrlTest, TheRowUnderThePointerIsUnderlined) {
    auto* model = window.list.Model();
    QTest::mouseMove(View()->viewport(), Cell(2, 1).center());
    // The move may be handled only later, by the event loop, so the row is waited for.
    ASSERT_EVENTUALLY_EQ(model->HoveredRow(), 2);
    EXPECT_TRUE(model->data(model->index(2, 1), Qt::FontRole).value<QFont>().underline());
    // No font from the model means that the view uses its own, so only the hovered row differs.
    EXPECT_FALSE(model->data(model->index(1, 1), Qt::FontRole).isValid());
}

TEST_F(ListCtrlTest, TheRowsOutliveTheWindow) {
    // From here the control works on its rows alone: the count stays, a row past the end is still
    // refused, and selecting an existing one still succeeds with no view to show it.
    window.DestroyWindow();
    EXPECT_EQ(window.list.View(), nullptr);
    EXPECT_EQ(window.list.GetItemCount(), 5);
    EXPECT_FALSE(window.list.EnsureVisible(7));
    EXPECT_TRUE(window.list.SetItemState(0));
    ASSERT_TRUE(window.Create(ids::kMainDialog));
    ASSERT_NE(window.list.View(), nullptr);
    EXPECT_EQ(window.list.View()->model()->rowCount(), 5);
    // The new view gets the old column width as well as the rows, though SetUp's InsertColumn
    // calls are not repeated.
    EXPECT_EQ(window.list.View()->columnWidth(1), 315);
}

TEST_F(ListCtrlTest, KeyboardMovesTakeTheRowAsAClickDoes) {
    // Tabbing into the list gives it a current row, but the user has moved nothing yet.
    window.Window()->activateWindow();
    View()->setFocus(Qt::TabFocusReason);
    ASSERT_EVENTUALLY(View()->currentIndex().isValid());
    EXPECT_EQ(window.list.GetSelectionMark(), -1);
    EXPECT_TRUE(window.clicks.empty());
    // Gives the moves a known start, row 1; the log is then cleared so that it holds key moves
    // alone.
    Click(Cell(1, 1).center());
    window.clicks.clear();
    // Home and End go to the first and the last row, with or without Ctrl, as the list
    // control's own keys do.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int mark;
    } moves[] = {
        {Qt::Key_Down, Qt::NoModifier, 2},      {Qt::Key_Down, Qt::NoModifier, 3},
        {Qt::Key_Up, Qt::NoModifier, 2},        {Qt::Key_End, Qt::NoModifier, 4},
        {Qt::Key_Home, Qt::NoModifier, 0},      {Qt::Key_PageDown, Qt::NoModifier, 4},
        {Qt::Key_PageUp, Qt::NoModifier, 0},    {Qt::Key_End, Qt::ControlModifier, 4},
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    std::vector<std::pair<int, int>> expectedClicks;
    for (const auto& move : moves) {
        PressKey(move.key, move.modifiers);
        EXPECT_EQ(View()->currentIndex().row(), move.mark) << "key " << move.key;
        EXPECT_EQ(window.list.GetSelectionMark(), move.mark) << "key " << move.key;
        expectedClicks.push_back({1000, move.mark});
    }
    EXPECT_EQ(window.clicks, expectedClicks) << "each move reaches the owner as a click";
    window.clicks.clear();
    // The current row goes from 0 to 3, so this is a real change of selection and not a call with
    // no effect.
    window.list.SetItemState(3);
    EXPECT_EQ(window.list.GetSelectionMark(), 0) << "a selection from code leaves the mark";
    EXPECT_TRUE(window.clicks.empty()) << "and reaches no handler";
}

TEST_F(ListCtrlTest, ACellShowsAtMostItsFirstKilobyteWhileTheTableKeepsTheWholeText) {
    constexpr std::size_t kLimit = StringTableModel::kDisplayedBytes;
    ASSERT_EQ(kLimit, 1024u);
    // Every byte value, so that the cut is seen to go through the byte-text codec.
    const auto bytes = [](std::size_t length) {
        std::string text(length, '\0');
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 7 + 1) % 256);
        return text;
    };
    const struct {
        std::size_t length;
        std::size_t shownBytes;
        bool cut;
    } cases[] = {
        {0, 0, false},
        {1, 1, false},
        {kLimit - 1, kLimit - 1, false},
        {kLimit, kLimit, false},
        {kLimit + 1, kLimit, true},
        {4 * kLimit, kLimit, true},
        {std::size_t{1} << 20, kLimit, true},
    };
    QAbstractItemModel* model = View()->model();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text = bytes(c.length);
        for (int column : {0, 1}) {
            ASSERT_TRUE(window.document.SetItemText(2, column, text));
            const QString expected = widgets::BytesToText(std::string_view(text).substr(0, c.shownBytes)) +
                                     (c.cut ? QString(QChar(0x2026)) : QString());
            EXPECT_EQ(model->data(model->index(2, column)).toString(), expected) << "column " << column;
            EXPECT_TRUE(window.list.GetItemText(2, column) == text) << "column " << column;
        }
    }
}
