// SPDX-License-Identifier: GPL-3.0-or-later
// View > Code Page: the table's bytes shown through the chosen code page in the list and every
// box, typed characters read back into its bytes, the choice remembered, and the translators'
// exchange through it. No choice changes a stored byte.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <cstdlib>

#include "CodePage.h"
#include "Eventually.h"
#include "Keyboard.h"
#include "MainWindowFixture.h"

namespace {

// Drives the main window's code page choice through its menu and compares what the widgets display
// with the bytes held in the table. A test loads rows, picks an item with Choose, then reads list
// cells, boxes, or a dialog opened by RunEditDialog. Displayed text and stored bytes are asserted
// separately, because a choice changes the first and must leave the second alone. Later tests
// carry the choice through typing, search, a window restart and a .po round trip.
class CodePageMenuTest : public MainWindowFixture {
protected:
    // Matches the captions with their & mnemonics, so a changed caption or shortcut letter gives
    // null. The menu bar is walked again on each call, which keeps the result valid after
    // RestartWindow.
    QMenu* CodePageMenu() {
        for (QAction* popup : Dlg().MenuBar()->actions())
            if (popup->text() == "Vie&w" && popup->menu())
                for (QAction* item : popup->menu()->actions())
                    if (item->text() == "Code &Page") return item->menu();
        return nullptr;
    }

    // Chooses `name` in View > Code Page as a click on its item does.
    void Choose(const QString& name) {
        QMenu* menu = CodePageMenu();
        ASSERT_NE(menu, nullptr) << "no View > Code Page";
        for (QAction* item : menu->actions()) {
            if (item->text() == name) {
                // trigger() is called from code, so an item the user could not click has to be
                // ruled out first.
                ASSERT_TRUE(item->isVisible() && item->isEnabled()) << name.toStdString();
                item->trigger();
                return;
            }
        }
        ADD_FAILURE() << name.toStdString() << " is not in View > Code Page";
    }

    // The names of the items shown, and of the checked ones.
    QStringList Offered() {
        // A missing menu gives an empty list, so the caller's comparison fails instead of the test
        // crashing.
        QStringList names;
        if (QMenu* menu = CodePageMenu())
            for (QAction* item : menu->actions())
                if (item->isVisible()) names << item->text();
        return names;
    }
    // Returns a list rather than one name, so that no checked item, or two at once, shows up as a
    // mismatch.
    QStringList Checked() {
        QStringList names;
        if (QMenu* menu = CodePageMenu())
            for (QAction* item : menu->actions())
                if (item->isChecked()) names << item->text();
        return names;
    }

    QString ListCell(int row, int column) {
        const QAbstractItemModel* model = Dlg().m_list.View()->model();
        return model->data(model->index(row, column), Qt::DisplayRole).toString();
    }

    // Opens Advanced Edit (`command` kAdvanced) or Add (kAdd); `inside` runs in the dialog, which
    // is then left by Apply.
    void RunEditDialog(int command,
                       const std::function<void(widgets::ByteLineEdit* id, QPlainTextEdit* value)>& inside) {
        bool opened = false;
        // The timer is set before the command because SendCommand returns only once the dialog has
        // closed; the callback runs from the dialog's own event loop. It uses this function's
        // locals by reference, so it has to run before the function returns.
        QTimer::singleShot(0, [&] {
            CAdvancedEdit& edit = Dlg().m_advancedDlg;
            auto* id = qobject_cast<widgets::ByteLineEdit*>(edit.GetDlgItem(ids::kIdBox));
            auto* value = qobject_cast<QPlainTextEdit*>(edit.GetDlgItem(ids::kValueBox));
            if (!id || !value) {
                // Without this the dialog would wait for input for ever. `opened` stays false, and
                // the check after SendCommand reports the failure.
                edit.EndDialog(IDCANCEL);
                return;
            }
            opened = true;
            inside(id, value);
            QTest::mouseClick(qobject_cast<QPushButton*>(edit.GetDlgItem(ids::kApply)), Qt::LeftButton);
            // An Apply that is refused keeps the dialog up; cancelling it turns a hanging test
            // into a failed one.
            if (edit.Window() != nullptr && edit.Window()->isVisible()) {
                ADD_FAILURE() << "Apply left the dialog open";
                edit.EndDialog(IDCANCEL);
            }
        });
        Dlg().SendCommand(command);
        EXPECT_TRUE(opened);
    }

    // A widget gets the keyboard focus only while its window is the active one, so activation is
    // awaited before setFocus.
    void TakeFocus(QWidget* box) {
        Dlg().Window()->activateWindow();
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), Dlg().Window());
        box->setFocus();
    }
};

TEST_F(CodePageMenuTest, TheMenuOffersTheToolsCodePagesWithWindows1252FirstAndChecked) {
    QStringList expected = {"windows-1252"};
    // The rest must follow in the order of Names(), so the comparison covers the order of the
    // items as well as their presence.
    for (const std::string& name : murvo::exchange::CodePage::Names())
        if (name != "windows-1252") expected << QString::fromStdString(name);
    EXPECT_EQ(Offered(), expected);
    EXPECT_EQ(Checked(), QStringList{"windows-1252"});

    Choose("iso-8859-5");
    EXPECT_EQ(Checked(), QStringList{"iso-8859-5"});
    // Triggering a checked item could toggle it off, which would leave no code page checked.
    Choose("iso-8859-5");
    EXPECT_EQ(Checked(), QStringList{"iso-8859-5"}) << "choosing the checked item again keeps it";
}

TEST_F(CodePageMenuTest, TheSameBytesShowAsTheCodePagesCharactersInTheListAndEveryBox) {
    // Byte 0xC6 is Æ in windows-1252 but Ж in windows-1251, and Ж is 0xB6 in iso-8859-5, so no
    // single fixed mapping can satisfy the table.
    const struct {
        const char* codePage;
        unsigned char byte;
        char16_t shown;
    } cases[] = {
        {"windows-1252", 0xC6, u'\u00C6'},
        {"windows-1251", 0xC6, u'\u0416'},
        {"iso-8859-5", 0xB6, u'\u0416'},
        {"windows-1250", 0x8A, u'\u0160'},
        {"windows-1253", 0xC1, u'\u0391'},
        {"iso-8859-7", 0xE1, u'\u03B1'},
        {"windows-1255", 0xE0, u'\u05D0'},
        {"iso-8859-15", 0xA4, u'\u20AC'},
        {"windows-1254", 0xD0, u'\u011E'},
        {"windows-1251", 0x88, u'\u20AC'},
        {"windows-1257", 0xE0, u'\u0105'},
        {"iso-8859-2", 0xB1, u'\u0105'},
        // A byte the code page leaves undefined stands for the code point of its value.
        {"windows-1251", 0x98, u'\u0098'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePage);
        SCOPED_TRACE(c.byte);
        const std::string byte(1, static_cast<char>(c.byte));
        const std::vector<Row> rows = {{"id" + byte, "a" + byte + "b"}};
        Load(rows);
        ClickRow(0);
        // Chosen after the row is loaded and selected, so the list and boxes must refresh texts
        // they already show.
        Choose(c.codePage);

        const QString shown(QChar(c.shown));
        EXPECT_EQ(ListCell(0, 0), "id" + shown);
        EXPECT_EQ(ListCell(0, 1), "a" + shown + "b");
        EXPECT_EQ(Box(ids::kIdBox)->text(), "id" + shown);
        EXPECT_EQ(Box(ids::kValueBox)->text(), "a" + shown + "b");
        EXPECT_FALSE(Enabled(ids::kApply)) << "the boxes hold the row's bytes";
        RunEditDialog(ids::kAdvanced, [&](widgets::ByteLineEdit* id, QPlainTextEdit* value) {
            EXPECT_EQ(id->text(), "id" + shown);
            EXPECT_EQ(value->toPlainText(), "a" + shown + "b");
        });
        // The dialog was left by Apply with nothing edited, so this also shows that its boxes
        // write back the bytes they were given.
        EXPECT_EQ(Rows(), rows);
        // The next case loads its rows under windows-1252 again, whatever this case chose.
        Choose("windows-1252");
    }
}

TEST_F(CodePageMenuTest, SwitchingAndSavingLeavesEveryByteAsItWas) {
    std::string high;
    // The counter is an int because an unsigned char would wrap from 0xFF to 0 and the loop would
    // never end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) high.push_back(static_cast<char>(byte));
    const std::vector<Row> rows = {{"high" + high, high}, {"plain", "text"}};
    Load(rows);
    ClickRow(0);
    // The pages follow one another with no return to windows-1252, so a byte lost in any switch
    // stays lost and is found in the saved file. Some of them leave bytes of this range undefined,
    // which is where a loss is likeliest.
    for (const char* codePage : {"windows-1251", "iso-8859-7", "windows-1255", "iso-8859-11"}) Choose(codePage);

    EXPECT_FALSE(Enabled(ids::kApply));
    // Sent although the button is disabled: should the boxes be written back, a byte spoilt by the
    // display would reach the file compared below.
    Dlg().SendCommand(ids::kApply);
    const std::string saved = PathIn("MurvoSaved.bin");
    prompts.AnswerFile(saved);
    Dlg().SendCommand(ids::kSaveBin);
    EXPECT_EQ(ReadBytes(saved), CanonicalGameFileBytes(rows));
}

TEST_F(CodePageMenuTest, AnEditNotAppliedKeepsItsBytesWhenTheCodePageChanges) {
    Load({{"word", "x"}});
    ClickRow(0);
    Choose("windows-1251");
    TakeFocus(Box(ids::kValueBox));
    Box(ids::kValueBox)->selectAll();
    TypeKeys(QString::fromUtf8("Ж"));
    ASSERT_TRUE(Enabled(ids::kApply));

    Choose("windows-1252");
    // Ж was typed as byte 0xC6, and windows-1252 shows that byte as Æ. The box holds on to the
    // byte, not to the character.
    EXPECT_EQ(Box(ids::kValueBox)->text(), QString::fromUtf8("Æ"));
    EXPECT_TRUE(Enabled(ids::kApply));
    Dlg().SendCommand(ids::kApply);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"word", "\xC6"}}));
}

TEST_F(CodePageMenuTest, TypedCharactersOfTheCodePageAreStoredAsItsBytes) {
    Load({{"greeting", "hi"}});
    ClickRow(0);
    Choose("windows-1251");
    TakeFocus(Box(ids::kValueBox));
    Box(ids::kValueBox)->selectAll();
    TypeKeys(QString::fromUtf8("Привет"));
    Dlg().SendCommand(ids::kApply);

    RunEditDialog(ids::kAdd, [](widgets::ByteLineEdit* id, QPlainTextEdit* value) {
        id->setText(QString::fromUtf8("ЖУК"));
        value->setPlainText(QString::fromUtf8("жук"));
    });
    // One byte is stored for each character: П is 0xCF, capital Ж 0xC6 and small ж 0xE6. The entry
    // added through the dialog comes second.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"greeting", "\xCF\xF0\xE8\xE2\xE5\xF2"}, {"\xC6\xD3\xCA", "\xE6\xF3\xEA"}}));

    // The search box reads through the code page too, and keeps its bytes across a change.
    Dlg().SendCommand(ids::kSearch);
    auto* find = qobject_cast<widgets::ByteLineEdit*>(Dlg().m_searchDlg.GetDlgItem(ids::kFindBox));
    ASSERT_NE(find, nullptr);
    // ЖУ stands for the bytes C6 D3, which windows-1252 shows as ÆÓ; they also begin the ID of row
    // 1, the row the search must reach.
    find->setText(QString::fromUtf8("ЖУ"));
    Choose("windows-1252");
    EXPECT_EQ(find->text(), QString::fromUtf8("ÆÓ"));
    Choose("windows-1251");
    EXPECT_EQ(find->text(), QString::fromUtf8("ЖУ"));
    QTest::mouseClick(qobject_cast<QPushButton*>(Dlg().m_searchDlg.GetDlgItem(ids::kFindNext)), Qt::LeftButton);
    // Calls the search timer's handler directly, so the test need not wait for the timer.
    Dlg().OnTimer(ids::kSearchTimer);
    EXPECT_EQ(Dlg().Document().Current(), 1);
}

TEST_F(CodePageMenuTest, ACharacterTheCodePageCannotHoldIsRefusedWithTheUsualMessage) {
    Load({{"greeting", "hi"}});
    ClickRow(0);
    Choose("windows-1251");
    TakeFocus(Box(ids::kValueBox));
    // Puts the cursor after "hi" and drops any selection, so that a typed character is added and
    // replaces nothing.
    Box(ids::kValueBox)->end(false);
    // The answer is queued before the key is typed, because the message appears in response to it.
    prompts.AnswerMessage(IDOK);
    TypeKeys(QString::fromUtf8("é"));
    ASSERT_EVENTUALLY_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text,
              "The character \u201C\u00E9\u201D cannot be stored in this text: the table's texts are "
              "Windows-1251 bytes.");
    EXPECT_EQ(Box(ids::kValueBox)->text(), "hi");
    EXPECT_FALSE(Enabled(ids::kApply));

    // The same character is one of windows-1252's.
    Choose("windows-1252");
    // No answer is queued this time: é is byte 0xE9 in windows-1252 and goes in after "hi" without
    // a message.
    TypeKeys(QString::fromUtf8("é"));
    EXPECT_EQ(BoxBytes(ids::kValueBox), "hi\xE9");
}

TEST_F(CodePageMenuTest, TheChoiceSurvivesARestartAndAnUnknownNameFallsBackToWindows1252) {
    Choose("windows-1251");
    RestartWindow();
    EXPECT_EQ(Checked(), QStringList{"windows-1251"});
    Load({{"id", "\xC6"}});
    // Shows that the restored page is in use for new rows, and not merely checked in the menu.
    EXPECT_EQ(ListCell(0, 1), QString::fromUtf8("Ж"));
    // Pictures are written only when MURVO_SHOTS names a directory; no assertion depends on them.
    if (const char* shots = std::getenv("MURVO_SHOTS")) {
        Load({{"MENU_START", "\xCD\xEE\xE2\xE0\xFF \xE8\xE3\xF0\xE0"}, {"GREETING", "\xCF\xF0\xE8\xE2\xE5\xF2!"}});
        ClickRow(1);
        Dlg().Window()->grab().save(QString(shots) + "/code-page-1251.png");
        CodePageMenu()->popup(Dlg().Window()->mapToGlobal(QPoint(0, 0)));
        CodePageMenu()->grab().save(QString(shots) + "/code-page-menu.png");
        CodePageMenu()->hide();
    }

    // Format and names must match the settings the window reads. Otherwise windows-1251, saved
    // earlier in this test, would come back instead of the fallback.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "murvoedit", "murvoedit")
        .setValue("view/codePage", "cp-none");
    RestartWindow();
    EXPECT_EQ(Checked(), QStringList{"windows-1252"});
    Load({{"id", "\xC6"}});
    EXPECT_EQ(ListCell(0, 1), QString::fromUtf8("Æ"));
}

TEST_F(CodePageMenuTest, ExportAndImportGoThroughTheChosenCodePage) {
    Load({{"GREETING", "\xCF\xF0\xE8\xE2\xE5\xF2"}, {"BYE", "x"}});
    Choose("windows-1251");
    const std::string po = PathIn("ru.po");
    // Answers are queued in the order the export asks: the path, no file for the second prompt,
    // then OK for the message.
    prompts.AnswerFile(po);
    prompts.AnswerFile(std::nullopt);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kExport);
    std::string text = ReadBytes(po);
    // The .po file holds UTF-8, so the six stored bytes appear there as the word itself.
    EXPECT_NE(text.find("msgid \"Привет\""), std::string::npos) << text;

    const std::string bye = "msgid \"x\"\nmsgstr \"\"";
    ASSERT_NE(text.find(bye), std::string::npos) << text;
    // Only this entry gets a translation. GREETING keeps an empty msgstr, and the import must
    // leave its bytes alone, while Пока comes back as four windows-1251 bytes.
    text.replace(text.find(bye), bye.size(), "msgid \"x\"\nmsgstr \"Пока\"");
    WriteBytes(po, text);
    prompts.AnswerFile(po);
    prompts.AnswerMessage(IDOK);
    Dlg().SendCommand(ids::kImportTranslations);
    EXPECT_EQ(Rows(), (std::vector<Row>{{"GREETING", "\xCF\xF0\xE8\xE2\xE5\xF2"}, {"BYE", "\xCF\xEE\xEA\xE0"}}));
}

}  // namespace
