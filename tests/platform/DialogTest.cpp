// SPDX-License-Identifier: GPL-3.0-or-later
// Windows built from the templates, and the dialog life cycle, on bare CDialog objects.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <vector>
#include "ByteLineEdit.h"

#include "Dialog.h"
#include "Eventually.h"
#include "Keyboard.h"
#include "ScriptedPrompts.h"
#include "resource.h"

namespace {

// A dialog that records what reaches it; its data exchange is the test's to choose.
class Probe : public CDialog {
public:
    using CDialog::CDialog;
    // The window goes while the members and overrides of this class still exist. Once the base
    // destructor runs, virtual calls no longer reach Probe.
    ~Probe() override { DestroyWindow(); }

    // Tests that set no exchange leave the function empty, and calling an empty std::function
    // would throw.
    void DoDataExchange(CDataExchange* pDX) override {
        if (exchange) exchange(pDX);
    }
    // Records first and then passes the id on, so that OK and Cancel still do what CDialog makes
    // of them.
    bool OnCommand(int id) override {
        commands.push_back(id);
        return CDialog::OnCommand(id);
    }
    void OnEditChange(int id) override { edits.push_back(id); }
    void OnTimer(UINT_PTR id) override { ticks.push_back(id); }
    // Counts the request without calling the base class, so a close request alone leaves the
    // window open.
    void OnClose() override { ++closeRequests; }

    std::function<void(CDataExchange*)> exchange;
    std::vector<int> commands;
    std::vector<int> edits;
    std::vector<UINT_PTR> ticks;
    int closeRequests = 0;
};

// The controls of a window in the order Tab visits them.
std::vector<QWidget*> TabChain(QWidget* window) {
    std::vector<QWidget*> chain;
    // The focus chain is a ring that leads back to the window, which ends the loop. The focus
    // policy does not depend on whether a control is enabled, so disabled controls are listed too.
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain())
        if ((widget->focusPolicy() & Qt::TabFocus) && !qobject_cast<QMenuBar*>(widget)) chain.push_back(widget);
    return chain;
}

// Radio and push buttons both count as QAbstractButton. A control of another kind, such as the
// table, gives an empty string, which equals the "" in the expected rows.
QString Text(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) return button->text();
    if (auto* edit = qobject_cast<widgets::ByteLineEdit*>(control)) return edit->text();
    if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) return multi->toPlainText();
    return {};
}

}  // namespace

TEST(DialogTest, MainTemplateBuildsEveryControlWithItsKindTextStateAndTabOrder) {
    Probe dialog(ids::kMainDialog);
    ASSERT_TRUE(dialog.Create(ids::kMainDialog));
    QDialog* window = dialog.Window();
    EXPECT_EQ(window->windowTitle(), "Brannox Text Editor version 1.2");
    EXPECT_FALSE(window->isVisible()) << "Create builds the window hidden";

    struct Expected {
        int id;
        const char* className;
        const char* text;
        bool enabled;
    };
    // The rows stand in Tab order, since the expected chain is built from them below. Except for
    // label 1008, these controls start out disabled.
    const Expected controls[] = {
        {1000, "QTableView", "", false},
        {1001, "QPushButton", "&Search...", false},
        {1002, "QPushButton", "&Delete...", false},
        {1003, "QPushButton", "&Add...", false},
        {1004, "widgets::ByteLineEdit", "", false},
        {1005, "QPushButton", "Ad&vanced...", false},
        {1006, "widgets::ByteLineEdit", "", false},
        {1007, "QPushButton", "A&pply", false},
        {1008, "QLabel", "0", true},
    };
    std::vector<QWidget*> tabOrder;
    for (const Expected& e : controls) {
        SCOPED_TRACE(e.id);
        QWidget* control = dialog.GetDlgItem(e.id);
        ASSERT_NE(control, nullptr);
        // The meta-object gives the exact class with its namespace, so a control of a derived
        // class with a meta-object of its own would not pass.
        EXPECT_STREQ(control->metaObject()->className(), e.className);
        EXPECT_EQ(Text(control), e.text);
        EXPECT_EQ(control->isEnabled(), e.enabled);
        // 1008 is a label, which Tab does not visit.
        if (e.id != 1008) tabOrder.push_back(control);
    }
    EXPECT_EQ(TabChain(window), tabOrder);
    EXPECT_TRUE(qobject_cast<QPushButton*>(dialog.GetDlgItem(1001))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(dialog.GetDlgItem(1007))->isDefault());

    // The labels without ids, with their mnemonics passed to the edit boxes after them.
    std::map<QString, QWidget*> labels;
    // Maps each label's text to the control its mnemonic leads to, or to null when it has none.
    for (QLabel* label : dialog.ClientArea()->findChildren<QLabel*>()) labels[label->text()] = label->buddy();
    EXPECT_EQ(labels.at("&ID"), dialog.GetDlgItem(1004));
    EXPECT_EQ(labels.at("Va&lue"), dialog.GetDlgItem(1006));
    EXPECT_EQ(labels.count("Text Strings:"), 1u);

    // Dialog units keep their proportions whatever the font.
    const QWidget* client = dialog.ClientArea();
    const QRect list = dialog.GetDlgItem(1000)->geometry();
    // The template is 405 by 228 dialog units and its list 324 by 178, so the list takes 324 / 405
    // = 0.8 of the width. The tolerance of 0.01 leaves room for rounding to whole pixels.
    EXPECT_NEAR(double(list.width()) / client->width(), 324.0 / 405, 0.01);
    EXPECT_NEAR(double(list.height()) / client->height(), 178.0 / 228, 0.01);
    EXPECT_NEAR(double(dialog.GetDlgItem(1007)->x()) / client->width(), 280.0 / 405, 0.01);
    EXPECT_EQ(window->minimumSizeHint(), window->size()) << "the window opens at its smallest size, the template's";
    EXPECT_EQ(dialog.ClientArea()->y(), dialog.MenuBar()->height()) << "the controls sit below the menu";

    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST(DialogTest, MenuBarFollowsTheMenuAndItsItemsRunCommands) {
    Probe dialog(ids::kMainDialog);
    ASSERT_TRUE(dialog.Create(ids::kMainDialog));
    // A std::function, because the lambda calls itself for submenus and needs a name with a known
    // type. A submenu is written as its text and its items in brackets, a separator as "-".
    std::function<QStringList(QMenu*)> describe = [&](QMenu* menu) {
        QStringList items;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) items << "-";
            else if (action->menu()) items << action->text() + " [" + describe(action->menu()).join(", ") + "]";
            else items << action->text();
        }
        return items;
    };
    QStringList popups;
    for (QAction* popup : dialog.MenuBar()->actions())
        popups << popup->text() + " [" + describe(popup->menu()).join(", ") + "]";
    // The whole bar is compared as one string, so an item that is missing, moved or renamed shows
    // up, as does a changed key text after a tab.
    EXPECT_EQ(
        popups.join(" | ").toStdString(),
        "&File [&New..., &Open [&Murvo*.bin..., &Txt...], &Save [&Txt..., &Murvo*.bin...], -, E&xit\tALT+F4, -, "
        "Save to &Current File\tCtrl+S, Save &As...\tCtrl+Shift+S, &Export..., &Import Translations..., &Recent "
        "Files [&Clear Recent Files], &Translation Memory [&Import TMX..., &Export TMX...], -, New "
        "&Project..., Open Pro&ject..., Length &Limits..., Project Lang&uages..., &Glossary [&Import TBX or CSV..., "
        "&Export TBX or CSV...]] | "
        "&Edit [&Undo\tCtrl+Z, &Redo\tCtrl+Y, -, R&eplace...\tCtrl+H, &Filter\tCtrl+L] | "
        "Vie&w [Code &Page [windows-1252, windows-1250, windows-1251, windows-1253, windows-1254, "
        "windows-1255, windows-1256, windows-1257, windows-1258, iso-8859-1, iso-8859-2, iso-8859-3, "
        "iso-8859-4, iso-8859-5, iso-8859-6, iso-8859-7, iso-8859-8, iso-8859-9, iso-8859-10, "
        "iso-8859-11, iso-8859-13, iso-8859-14, iso-8859-15, iso-8859-16], &Dark Theme, -, &Reference Table..., "
        "Close Reference Table, &Next Problem\tF8, Pre&vious Problem\tShift+F8] | "
        "&Tools [&Check Against Source..., Make &Pseudo-Translation..., -, P&references...] | &Help [&About..., "
        "&Help\tF1, -, &Keyboard Shortcuts]");

    // The first popup is File. Triggering its Exit action must arrive in OnCommand as id 137,
    // although the window was never shown.
    for (QAction* action : dialog.MenuBar()->actions().first()->menu()->actions())
        if (action->text() == "E&xit\tALT+F4") {
            EXPECT_TRUE(action->shortcut().isEmpty()) << "the key text is a label only";
            action->trigger();
        }
    EXPECT_EQ(dialog.commands, std::vector<int>{137});
}

TEST(DialogTest, DataExchangeSilencesTheWindowsOwnChangeNotifications) {
    Probe dialog(ids::kMainDialog);
    std::string id = "first";
    std::uint32_t count = 42;
    // The same function serves both directions: pDX decides whether the variables are written to
    // the controls or read from them.
    dialog.exchange = [&](CDataExchange* pDX) {
        DDX_Text(pDX, 1008, count);
        DDX_Text(pDX, 1004, id);
    };
    ASSERT_TRUE(dialog.Create(ids::kMainDialog));
    auto* box = qobject_cast<widgets::ByteLineEdit*>(dialog.GetDlgItem(1004));
    // Create itself runs the exchange once, so the box is filled without a call of UpdateData.
    EXPECT_EQ(box->text(), "first");
    EXPECT_EQ(Text(dialog.GetDlgItem(1008)), "42");
    EXPECT_TRUE(dialog.edits.empty()) << "writing through the exchange is not an edit";

    id = "second";
    // FALSE writes the variables to the controls; TRUE, used further down, reads them back.
    dialog.UpdateData(FALSE);
    EXPECT_EQ(box->text(), "second");
    EXPECT_TRUE(dialog.edits.empty());

    // The main template starts this box disabled, and a disabled widget does not take the focus or
    // keys.
    dialog.EnableControl(1004, TRUE);
    dialog.ShowWindow(SW_SHOW);
    box->setFocus();
    // Puts the cursor at the end without selecting, so that "!" is appended and gives "second!"
    // rather than replacing text.
    box->end(false);
    QTest::keyClicks(box, "!");
    EXPECT_EQ(dialog.edits, std::vector<int>{1004}) << "typing is";
    // Cleared so that the 42 checked below can only have come from the label.
    count = 0;
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(id, "second!");
    EXPECT_EQ(count, 42u) << "the count comes back from its label";
}

TEST(DialogTest, WritingATextReplacesOnlyATextThatDiffers) {
    Probe dialog(ids::kAdvancedEditDialog);
    std::string id = "same";
    std::string value = "line";
    dialog.exchange = [&](CDataExchange* pDX) {
        DDX_Text(pDX, 1004, id);
        DDX_Text(pDX, 1006, value);
    };
    ASSERT_TRUE(dialog.Create(ids::kAdvancedEditDialog));
    auto* box = qobject_cast<widgets::ByteLineEdit*>(dialog.GetDlgItem(1004));
    auto* multi = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1006));
    ASSERT_NE(multi, nullptr);
    int boxChanges = 0;
    int multiChanges = 0;
    // Connected after Create, so the first filling of the two boxes is not counted.
    QObject::connect(box, &widgets::ByteLineEdit::textChanged, [&] { ++boxChanges; });
    QObject::connect(multi, &QPlainTextEdit::textChanged, [&] { ++multiChanges; });
    // The cursor serves as a mark: it must still be at 2 after an exchange that had nothing to
    // change.
    box->setCursorPosition(2);

    dialog.UpdateData(FALSE);
    EXPECT_EQ(boxChanges, 0);
    EXPECT_EQ(multiChanges, 0);
    EXPECT_EQ(box->cursorPosition(), 2);

    // Differing only in a byte's case, or in a no-break space, is differing.
    for (const std::string& text : {std::string("Same"), std::string("sa\xA0me"), std::string("sa me")}) {
        id = text;
        // Besides its letters the multi-line box gets a line break. Its no-break space must
        // survive as well, although Qt's toPlainText turns that character into a plain space, so
        // the exchange cannot rely on that function alone.
        value = text + "\n2";
        dialog.UpdateData(FALSE);
        std::string readId;
        std::string readValue;
        // The swap moves the expected text aside and leaves id empty, so what is compared
        // afterwards was really read from the box. The same holds for value.
        id.swap(readId);
        value.swap(readValue);
        ASSERT_TRUE(dialog.UpdateData(TRUE));
        EXPECT_EQ(id, readId);
        EXPECT_EQ(value, readValue);
    }
    // The three texts give one change each. Reading the boxes back adds none.
    EXPECT_EQ(boxChanges, 3);
    EXPECT_EQ(multiChanges, 3);
}

TEST(DialogTest, ATypedCharacterTheTableCannotHoldIsRefusedWithAMessage) {
    ScriptedPrompts prompts;
    Probe dialog(ids::kAdvancedEditDialog);
    std::string id = "kept";
    dialog.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 1004, id); };
    ASSERT_TRUE(dialog.Create(ids::kAdvancedEditDialog));
    // Setting the text from code puts the character into the box without typing, so it is the
    // reading of the box that has to refuse it.
    qobject_cast<widgets::ByteLineEdit*>(dialog.GetDlgItem(1004))->setText(QStringLiteral("kept \u0101"));
    // The answer is queued beforehand, because the message is asked for and answered inside
    // UpdateData.
    prompts.AnswerMessage(IDOK);
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    // A failed read leaves the variable with its former value.
    EXPECT_EQ(id, "kept");
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("\u201C\u0101\u201D"), std::string::npos) << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].caption, "DialogTest");

    // OK stays in a dialog whose texts cannot be read.
    prompts.AnswerMessage(IDOK);
    // OK reads the controls first; that read fails again and brings the second message.
    dialog.SendCommand(IDOK);
    EXPECT_EQ(prompts.messages.size(), 2u);
}

// A character the code page cannot hold, typed or pasted into each kind of box.
struct RefusedInputCase {
    const char* name;
    int templateId;
    int control;
    // True sends the character through the clipboard and Ctrl+V together with others, false types
    // it alone.
    bool pasted;
};

// GoogleTest finds this function by the argument's type, so it has to be in the same namespace as
// the struct. Without it a failure would show the case as raw bytes.
void PrintTo(const RefusedInputCase& c, std::ostream* os) { *os << c.name; }

class RefusedInputTest : public ::testing::TestWithParam<RefusedInputCase> {};

// The box first gets "ab", then the refused input, then "c". The last step shows that the refusal
// left the box and its cursor ready for more typing.
TEST_P(RefusedInputTest, LeavesTheBoxAsItWasWithOneMessage) {
    const RefusedInputCase& c = GetParam();
    ScriptedPrompts prompts;
    Probe dialog(c.templateId);
    ASSERT_TRUE(dialog.Create(c.templateId));
    // Needed for the boxes of the main template, which start out disabled.
    dialog.EnableControl(c.control, TRUE);
    dialog.ShowWindow(SW_SHOW);
    dialog.Window()->activateWindow();
    QWidget* box = dialog.GetDlgItem(c.control);
    box->setFocus();
    // A window becomes active through events, so the focus may arrive some time after the call;
    // typing sooner could miss the box.
    ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), box);
    TypeKeys("ab");

    prompts.AnswerMessage(IDOK);
    if (c.pasted) {
        // The paste mixes one character the code page lacks with two it can hold. It is refused as
        // a whole: the box keeps "ab" and gains neither x nor y.
        QApplication::clipboard()->setText(QStringLiteral("x\u0101y"));
        PressKey(Qt::Key_V, Qt::ControlModifier);
    } else {
        TypeKeys(QStringLiteral("\u0101"));
    }
    ASSERT_EVENTUALLY_EQ(prompts.messages.size(), 1u);
    EXPECT_NE(prompts.messages[0].text.find("\u201C\u0101\u201D"), std::string::npos) << prompts.messages[0].text;
    EXPECT_EQ(prompts.messages[0].type, MB_OK | MB_ICONWARNING);
    EXPECT_EQ(Text(box), "ab");

    TypeKeys("c");
    // Gives a message that was merely queued the chance to appear before they are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(prompts.messages.size(), 1u) << "the next keys raise nothing";
    EXPECT_EQ(Text(box), "abc");
    // The letters a, b and c make three change notifications, and the refused input between b and
    // c makes none.
    EXPECT_EQ(dialog.edits, std::vector<int>(3, c.control)) << "the refused edit is no change";
}

// Each name becomes part of a test's name through the generator below, so names must be unique and
// made of letters, digits or underscores.
const RefusedInputCase kRefusedInputs[] = {
    {"MainIdTyped", ids::kMainDialog, ids::kIdBox, false},
    {"MainValueTyped", ids::kMainDialog, ids::kValueBox, false},
    {"MainIdPasted", ids::kMainDialog, ids::kIdBox, true},
    {"AdvancedIdTyped", ids::kAdvancedEditDialog, ids::kIdBox, false},
    {"AdvancedValueTyped", ids::kAdvancedEditDialog, ids::kValueBox, false},
    {"AdvancedValuePasted", ids::kAdvancedEditDialog, ids::kValueBox, true},
    {"SearchTextTyped", ids::kSearchDialog, ids::kFindBox, false},
};

INSTANTIATE_TEST_SUITE_P(Boxes, RefusedInputTest, ::testing::ValuesIn(kRefusedInputs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DialogTest, RadioGroupsExchangeThePositionOfTheCheckedButton) {
    Probe dialog(ids::kSearchDialog);
    int direction = 1;
    int target = 0;
    dialog.exchange = [&](CDataExchange* pDX) {
        // The id names the first button of a group, and the variable holds the position within the
        // group, counted from 0. A direction of 1 therefore checks 1018, and a target of 0 checks
        // 1019.
        DDX_Radio(pDX, 1017, direction);
        DDX_Radio(pDX, 1019, target);
    };
    ASSERT_TRUE(dialog.Create(ids::kSearchDialog));
    auto radio = [&](int id) { return qobject_cast<QRadioButton*>(dialog.GetDlgItem(id)); };
    EXPECT_FALSE(radio(1017)->isChecked());
    EXPECT_TRUE(radio(1018)->isChecked());
    EXPECT_TRUE(radio(1019)->isChecked()) << "the two groups are independent";

    radio(1021)->click();
    radio(1017)->click();
    EXPECT_TRUE(radio(1019)->isChecked() == false && radio(1018)->isChecked() == false);
    ASSERT_TRUE(dialog.UpdateData(TRUE));
    EXPECT_EQ(direction, 0);
    // 1021 is the second radio button of its group and gives 1, because positions count radio
    // buttons and not ids; 1020 between them is a push button.
    EXPECT_EQ(target, 1);
    // The clicks arrive in the order they were made. Checking buttons through the exchange sent no
    // commands.
    EXPECT_EQ(dialog.commands, (std::vector<int>{1021, 1017}));
}

TEST(DialogTest, SettingATimerAgainRestartsTheOneTimer) {
    Probe dialog(ids::kMainDialog);
    EXPECT_EQ(dialog.SetTimer(1, 500), 1u);
    EXPECT_EQ(dialog.SetTimer(1, 10), 1u);
    // The timers are children of the dialog object, so a second one left over from the first call
    // would be found here.
    const QList<QTimer*> timers = dialog.findChildren<QTimer*>();
    ASSERT_EQ(timers.size(), 1);
    EXPECT_EQ(timers[0]->interval(), 10);
    // Two ticks show that the timer repeats. With the first interval of 500 still in force they
    // would come much later.
    ASSERT_EVENTUALLY(dialog.ticks.size() >= 2);
    EXPECT_EQ(dialog.ticks[0], 1u);
    EXPECT_TRUE(dialog.KillTimer(1));
    // No timer 2 was ever set, so there is nothing to stop and the answer is false.
    EXPECT_FALSE(dialog.KillTimer(2));
}

TEST(DialogTest, ModalLoopReturnsWhatEndDialogGotAndTakesTheWindowAway) {
    Probe dialog(ids::kAboutDialog);
    // A QPointer turns null when its object is deleted, so it can be checked after the window is
    // gone.
    QPointer<QDialog> seen;
    // DoModal does not return until the dialog ends, so the steps are queued first and run from
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        seen = dialog.Window();
        ASSERT_TRUE(seen && seen->isVisible());
        dialog.EndDialog(7);
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.Window(), nullptr);
    EXPECT_TRUE(seen.isNull()) << "the window is gone";

    // Enter presses the default button, OK.
    QTimer::singleShot(0, [&] { QTest::keyClick(dialog.Window(), Qt::Key_Return); });
    // The same object runs its loop again, with a new window in place of the one just taken away.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The first run added nothing here, since EndDialog is not a command.
    EXPECT_EQ(dialog.commands, std::vector<int>{IDOK});

    QTimer::singleShot(0, [&] { QTest::keyClick(dialog.Window(), Qt::Key_Escape); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(DialogTest, EscapeIsCancelAndACloseRequestGoesToOnClose) {
    Probe dialog(ids::kAdvancedEditDialog);
    ASSERT_TRUE(dialog.Create(ids::kAdvancedEditDialog));
    dialog.ShowWindow(SW_SHOW);
    // close returns false because the window turns the event down and hands the decision to
    // OnClose, which in Probe does nothing but count.
    EXPECT_FALSE(dialog.Window()->close());
    EXPECT_EQ(dialog.closeRequests, 1);
    EXPECT_TRUE(dialog.Window()->isVisible());

    // Enter in the multi-line box is a line break, not the default button.
    auto* value = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1006));
    dialog.Window()->activateWindow();
    // Activation gives the focus to the first control in Tab order. The test waits for that,
    // because Alt+V below is sent to whichever widget has the focus.
    ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), dialog.GetDlgItem(1004));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
    // The label's mnemonic reaches the box after it.
    ASSERT_EVENTUALLY_EQ(QApplication::focusWidget(), static_cast<QWidget*>(value));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(value->toPlainText(), "\n");
    // Neither the mnemonic nor Enter in the box may have reached OnCommand, so the Escape below
    // gives the first command.
    EXPECT_TRUE(dialog.commands.empty());

    // A modeless window ended by Cancel is hidden, not destroyed.
    QTest::keyClick(dialog.Window(), Qt::Key_Escape);
    EXPECT_EQ(dialog.commands, std::vector<int>{IDCANCEL});
    ASSERT_NE(dialog.Window(), nullptr);
    EXPECT_FALSE(dialog.Window()->isVisible());
    // DestroyWindow returns true when there was a window to destroy. A second call finds none and
    // returns false, and the controls can no longer be looked up.
    EXPECT_TRUE(dialog.DestroyWindow());
    EXPECT_EQ(dialog.Window(), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(1006), nullptr);
    EXPECT_FALSE(dialog.DestroyWindow());
}

TEST(DialogTest, WindowsArePlacedAsTheirTemplatesSay) {
    Probe owner(ids::kMainDialog);
    ASSERT_TRUE(owner.Create(ids::kMainDialog));
    owner.Window()->move(100, 80);
    owner.ShowWindow(SW_SHOW);

    Probe search(ids::kSearchDialog);
    ASSERT_TRUE(search.Create(ids::kSearchDialog, &owner));
    EXPECT_EQ(search.Window()->parentWidget(), owner.Window());
    // The search window's frame starts at the top left of the owner's client area, so below the
    // menu and not at the corner of the owner's own frame.
    EXPECT_EQ(search.Window()->frameGeometry().topLeft(), owner.ClientArea()->mapToGlobal(QPoint(0, 0)));

    Probe advanced(ids::kAdvancedEditDialog);
    ASSERT_TRUE(advanced.Create(ids::kAdvancedEditDialog, &owner));
    // The advanced window is centred on its owner. Halving odd sizes can move a centre by a pixel
    // in each direction, hence the 2.
    EXPECT_LE((advanced.Window()->geometry().center() - owner.Window()->frameGeometry().center()).manhattanLength(), 2);
}

TEST(DialogTest, DestroyingTheWindowFromItsOwnButtonHidesItAtOnce) {
    class SelfClosing : public Probe {
    public:
        using Probe::Probe;
        // Replaces Probe's version without calling it, so nothing is recorded and the window is
        // destroyed while the button's click is still being handled.
        bool OnCommand(int id) override {
            if (id == 1020) DestroyWindow();
            return true;
        }
    } dialog(ids::kSearchDialog);
    ASSERT_TRUE(dialog.Create(ids::kSearchDialog));
    dialog.ShowWindow(SW_SHOW);
    QPointer<QDialog> window = dialog.Window();
    qobject_cast<QPushButton*>(dialog.GetDlgItem(1020))->click();
    EXPECT_EQ(dialog.Window(), nullptr);
    // The dialog has let go of the window, but the object must outlive the click that is running
    // in one of its children. It is deleted later from the event loop, which the last line waits
    // for.
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    ASSERT_EVENTUALLY(window.isNull());
}

TEST(DialogTest, AMultiLineBoxWithoutSidewaysScrollingWrapsAtItsWidth) {
    Probe dialog(ids::kAdvancedEditDialog);
    // One long line: words, then a run without a space that has to break anywhere.
    std::string value;
    // Twenty pieces of 17 characters and the 200 letters below make a paragraph of 540 characters
    // without a line break.
    for (int i = 0; i < 20; ++i) value += "word<TextColor1> ";
    value += std::string(200, 'x');
    dialog.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 1006, value); };
    // The text goes in before the window is first shown, as OnInitDialog puts it; the box is
    // looked at from inside the modal loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1006));
        // EndDialog has to be reached on both paths, or DoModal would never return. An ASSERT
        // would leave the lambda before it, so the failure is recorded by hand.
        if (box == nullptr) {
            ADD_FAILURE() << "no multi-line box 1006";
        } else {
            EXPECT_FALSE(box->horizontalScrollBar()->isVisible());
            // A maximum of 0 means there is nothing to scroll to sideways, which a bar that is
            // merely hidden would not prove.
            EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
            const QTextLayout* layout = box->document()->firstBlock().layout();
            EXPECT_GT(layout->lineCount(), 4);
            // Looks at each wrapped line by itself. The run of 200 letters passes only if it may
            // break inside a word.
            for (int i = 0; i < layout->lineCount(); ++i)
                EXPECT_LE(layout->lineAt(i).naturalTextWidth(), box->viewport()->width()) << "line " << i;
        }
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
}

TEST(DialogTest, AMultiLineBoxFilledBeforeItsWindowShowsLaysItsTextOutOnceAtTheShownWidth) {
    Probe dialog(ids::kAdvancedEditDialog);
    std::string value;
    // 400 pieces of 17 characters make 6800, so the text wraps into many lines and a change of
    // width would move its breaks.
    for (int i = 0; i < 400; ++i) value += "word<TextColor1> ";
    dialog.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 1006, value); };
    // OnInitDialog fills the box while the window is hidden.
    ASSERT_TRUE(dialog.Create(ids::kAdvancedEditDialog));
    auto* box = qobject_cast<QPlainTextEdit*>(dialog.GetDlgItem(1006));
    ASSERT_NE(box, nullptr);
    // Taken while the window is still hidden. If showing it changed the width, the text would have
    // to be wrapped anew.
    const int widthWhenFilled = box->viewport()->width();
    int relayouts = 0;
    // Connected after the box was filled, so the first layout is not counted, only what showing
    // and painting cause.
    QObject::connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::update, [&] { ++relayouts; });

    dialog.ShowWindow(SW_SHOW);
    // repaint draws at once instead of waiting for the event loop, so a layout set off by drawing
    // is counted before the checks.
    box->viewport()->repaint();

    EXPECT_EQ(box->viewport()->width(), widthWhenFilled);
    EXPECT_EQ(relayouts, 0) << "the text was laid out again when the window appeared";
    EXPECT_EQ(box->toPlainText().toStdString(), value);
}

TEST(DialogTest, AGroupBoxCaptionSitsOnItsFrameLineAboveTheControlsItFrames) {
    Probe dialog(ids::kSearchDialog);
    ASSERT_TRUE(dialog.Create(ids::kSearchDialog));
    dialog.ShowWindow(SW_SHOW);
    std::vector<QGroupBox*> groups;
    // Looks at direct children only: the group boxes lie beside the radio buttons in the client
    // area and do not contain them as child widgets.
    for (QObject* child : dialog.ClientArea()->children())
        if (auto* group = qobject_cast<QGroupBox*>(child)) groups.push_back(group);
    ASSERT_EQ(groups.size(), 2u);
    // Each frames the radio buttons whose top-left corner lies inside it.
    for (QGroupBox* group : groups) {
        const QImage picture = group->grab().toImage();
        // A pixel that differs from the window colour counts as part of the frame.
        const QRgb background = group->palette().color(QPalette::Window).rgb();
        // The frame's top line, right of the caption.
        const int x = picture.width() - 4;
        // -1 means no line found yet; the loop goes down from the top and stops at the first row
        // that differs.
        int line = -1;
        for (int y = 0; y < picture.height() && line < 0; ++y)
            if (picture.pixel(x, y) != background) line = y;
        ASSERT_GE(line, 0) << "no frame drawn";
        EXPECT_LE(line, group->fontMetrics().height()) << "the frame starts within the caption's line";
        int framed = 0;
        for (QRadioButton* radio : dialog.ClientArea()->findChildren<QRadioButton*>()) {
            // Both rectangles are in the client area's coordinates, so they can be compared
            // directly. Buttons of the other group are skipped.
            if (!group->geometry().contains(radio->geometry().topLeft())) continue;
            ++framed;
            // The line was measured inside the group's picture, so the group's own position is
            // added. With the group at 10 and the line at 7, a button has to start at 18 or lower.
            EXPECT_LT(group->y() + line, radio->y()) << radio->text().toStdString() << " crosses the frame";
        }
        // Guards the loop above, which would pass without a check if no button lay inside the
        // frame.
        EXPECT_EQ(framed, 2);
    }
}
