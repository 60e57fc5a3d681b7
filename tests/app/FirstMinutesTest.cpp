// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user meets in the first minutes: the list's text columns take the width a
// grown window gains, Advanced Edit's Value box its height, Add previews what it stores,
// Escape on the filter's check boxes hides the filter, Ctrl+Shift+S saves as.
#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>

#include "Eventually.h"
#include "FilterBar.h"
#include "GameTextPreview.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"

namespace {

// Each test loads its own table, and those that press keys call Activate first. Sizes are compared
// with ones measured at the start of the test, not with fixed pixel counts, so they hold for any
// font or style.
class FirstMinutesTest : public MainWindowFixture {
protected:
    void Activate() {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
    }
    int ColumnWidth(int column) { return Dlg().m_list.View()->columnWidth(column); }
    // Runs Advanced (or Add) and hands its open window to `look` before closing it.
    void WithAdvancedEdit(int command, const std::function<void(QDialog&)>& look) {
        bool looked = false;
        // Queued first, since the command returns only when the window is closed; the timer fires
        // while that window is open.
        QTimer::singleShot(0, [&] {
            QDialog* edit = Dlg().m_advancedDlg.Window();
            ASSERT_NE(edit, nullptr);
            look(*edit);
            looked = true;
            // Closes the window without applying anything, which lets SendCommand return. A failed
            // ASSERT inside `look` leaves only `look`, so the window is closed even then.
            edit->reject();
        });
        Dlg().SendCommand(command);
        EXPECT_TRUE(looked);
    }
};

TEST_F(FirstMinutesTest, TheValueColumnTakesTheWidthTheWindowGainsAndGivesItBack) {
    Load({{"a", "1"}});
    QWidget* window = Dlg().Window();
    const int id = ColumnWidth(0), value = ColumnWidth(1);
    const int listWidth = Dlg().m_list.View()->width();
    window->resize(window->width() + 600, window->height());
    // The layout follows the resize through the event loop, so the column widths are read only
    // once the list has its new width.
    ASSERT_EVENTUALLY_EQ(Dlg().m_list.View()->width(), listWidth + 600);
    EXPECT_EQ(ColumnWidth(0), id);
    EXPECT_EQ(ColumnWidth(1), value + 600);
    // Moved by hand, then the window back to its size: the column gives back what it gained.
    Dlg().m_list.View()->horizontalHeader()->resizeSection(1, value + 500);
    window->resize(window->width() - 600, window->height());
    ASSERT_EVENTUALLY_EQ(Dlg().m_list.View()->width(), listWidth);
    // The column loses the 600 it gained, counted from the width set by hand: value + 500 - 600 =
    // value - 100. It is not put back to its first width.
    EXPECT_EQ(ColumnWidth(1), value - 100);
}

TEST_F(FirstMinutesTest, WithAReferenceValueAndReferenceShareTheWidthGained) {
    Load({{"a", "1"}});
    OpenReference({{"a", "one"}});
    const int id = ColumnWidth(0), value = ColumnWidth(1), reference = ColumnWidth(2);
    QWidget* window = Dlg().Window();
    const int listWidth = Dlg().m_list.View()->width();
    // An odd gain cannot be halved evenly: one column gets 200 and the other 201. The sum must
    // still be exact, so no pixel is lost, and the two shares may differ by one.
    window->resize(window->width() + 401, window->height());
    ASSERT_EVENTUALLY_EQ(Dlg().m_list.View()->width(), listWidth + 401);
    EXPECT_EQ(ColumnWidth(0), id);
    EXPECT_EQ(ColumnWidth(1) + ColumnWidth(2), value + reference + 401);
    EXPECT_LE(std::abs((ColumnWidth(1) - value) - (ColumnWidth(2) - reference)), 1);
}

TEST_F(FirstMinutesTest, AdvancedEditGivesTheHeightItGainsToTheValueBox) {
    Load({{"a", "some text"}});
    ClickRow(0);
    WithAdvancedEdit(ids::kAdvanced, [&](QDialog& edit) {
        QWidget* valueBox = Dlg().m_advancedDlg.GetDlgItem(ids::kValueBox);
        QWidget* preview = Dlg().m_advancedDlg.Preview();
        // Measured inside the callback, while the window that holds these controls is open.
        const int valueHeight = valueBox->height(), previewHeight = preview->height();
        edit.resize(edit.width(), edit.height() + 344);
        ASSERT_EVENTUALLY_EQ(valueBox->height(), valueHeight + 344);
        EXPECT_EQ(preview->height(), previewHeight);
    });
}

TEST_F(FirstMinutesTest, AddPreviewsTheValueAsItWillBeStoredAndAdvancedWithItsTagsAsCodes) {
    Load({{"a", "1"}});
    const QString typed = "plain <TextColor3>tag";
    const auto previewOf = [&](int command) {
        QString shown;
        WithAdvancedEdit(command, [&](QDialog&) {
            qobject_cast<QPlainTextEdit*>(Dlg().m_advancedDlg.GetDlgItem(ids::kValueBox))->setPlainText(typed);
            // The preview may lag behind the typing. Both expected results start with "plain", so
            // the wait does not favour either; if it times out, `shown` stays empty and the
            // comparison fails.
            ASSERT_EVENTUALLY(Dlg().m_advancedDlg.Preview()->toPlainText().startsWith("plain"));
            shown = Dlg().m_advancedDlg.Preview()->toPlainText();
        });
        return shown;
    };
    EXPECT_EQ(previewOf(ids::kAdd), typed) << "Add stores the text as typed; the game shows the tag as text";
    // Advanced edits the selected entry, so a row is clicked first; Add needs none.
    ClickRow(0);
    EXPECT_EQ(previewOf(ids::kAdvanced), "plain tag") << "Advanced stores the tag as a colour code";
}

TEST_F(FirstMinutesTest, EscapeOnTheFiltersCheckBoxesHidesTheFilterAndKeepsTheWindow) {
    Load({{"a", "1"}, {"b", "2"}});
    OpenReference({{"a", "1"}, {"b", "two"}});
    Activate();
    // One pass for each check box. The second pass also shows that Ctrl+L brings back the bar that
    // Escape hid in the first.
    for (const bool problems : {false, true}) {
        PressKey(Qt::Key_L, Qt::ControlModifier);
        widgets::FilterBar* bar = Dlg().Filter().Bar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EVENTUALLY(bar->isVisible());
        QCheckBox* box = problems ? bar->ProblemsBox() : bar->UntranslatedBox();
        box->setFocus();
        ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), static_cast<QWidget*>(box));
        // Space turns on the focused box, so Escape has a filter to undo; the shown count of 2
        // afterwards means that both entries are listed again.
        PressKey(Qt::Key_Space);
        ASSERT_TRUE(box->isChecked());
        PressKey(Qt::Key_Escape);
        EXPECT_TRUE(bar->isHidden());
        EXPECT_TRUE(Dlg().Window()->isVisible());
        EXPECT_EQ(Dlg().m_list.GetShownCount(), 2);
    }
    EXPECT_TRUE(prompts.messages.empty()) << "no unsaved-changes question";
}

TEST_F(FirstMinutesTest, CtrlShiftSSavesAsInTheCurrentFilesFormat) {
    struct Case {
        const char* file;
        const char* newName;
        bool game;
    };
    // One game file and one text file; the save dialog must offer the format of whichever is open.
    for (const Case& c : {Case{"MurvoA.bin", "MurvoB.bin", true}, Case{"a.txt", "b.txt", false}}) {
        const std::vector<Row> rows = {{"x", "y"}};
        WriteBytes(PathIn(c.file), c.game ? CanonicalGameFileBytes(rows) : LinePairBytes(rows));
        Dlg().OpenFileAtStart(PathIn(c.file));
        Activate();
        Dlg().m_list.View()->setFocus();
        prompts.AnswerFile(PathIn(c.newName));
        PressKey(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        // back() on an empty list is undefined, so the dialog must have been asked for before its
        // request is read.
        ASSERT_FALSE(prompts.fileDialogs.empty());
        const platform::FileDialogRequest& asked = prompts.fileDialogs.back().request;
        EXPECT_TRUE(asked.save);
        // Compares two truths: the filter names "Murvo*.bin" for the game file and must not name
        // it for the text file.
        EXPECT_EQ(asked.filter.find("Murvo*.bin") != std::string::npos, c.game) << asked.filter;
        // Nothing was edited, so equal bytes show that the new file was written in the same format
        // as the old one.
        EXPECT_EQ(ReadBytes(PathIn(c.newName)), ReadBytes(PathIn(c.file))) << c.newName;
        EXPECT_TRUE(Dlg().Window()->windowTitle().contains(c.newName));
    }
}

}  // namespace
