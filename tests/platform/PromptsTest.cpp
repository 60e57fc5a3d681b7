// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "Eventually.h"
#include "Keyboard.h"
#include "Prompts.h"

TEST(PromptsTest, FrameworkFiltersBecomeQtFilters) {
    struct Case {
        const char* filter;
        const char* qt;
    };
    // Descriptions and patterns alternate between the bars. Semicolons within a pattern become
    // spaces, *.* becomes *, and the pattern is appended in parentheses even where the description
    // already shows one.
    const Case cases[] = {
        {"Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|",
         "Brannox Text Files (Murvo*.bin) (Murvo*.bin);;All Files (*.*) (*)"},
        {"Text Files (*.txt)|*.txt|", "Text Files (*.txt) (*.txt)"},
        {"Texts|*.txt;*.log|", "Texts (*.txt *.log)"},
        {"No trailing bar|*.bin", "No trailing bar (*.bin)"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::QtFilterFromFrameworkFilter(c.filter).toStdString(), c.qt) << c.filter;
}

TEST(PromptsTest, TheApplicationNameIsTheExecutablesNameWithoutExtension) {
    EXPECT_EQ(platform::AfxGetAppName(), "PromptsTest");
}

// The real message box, answered by the letter of a button as the user presses it.
struct MnemonicCase {
    UINT buttons;
    const char* texts;  // the buttons' texts, in order
    Qt::Key letter;
    int answer;
};

class PromptMnemonicTest : public ::testing::TestWithParam<MnemonicCase> {};

TEST_P(PromptMnemonicTest, EachButtonHasItsLetter) {
    const MnemonicCase& c = GetParam();
    QStringList texts;
    // MessageBox blocks, so the timer must be set first; it fires inside the box's own event loop,
    // while the captured locals are still alive.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) texts << button->text();
        box->activateWindow();
        // Qt delivers mnemonics to the active window, so the key has to wait for the activation.
        ASSERT_EVENTUALLY_EQ(QApplication::activeWindow(), static_cast<QWidget*>(box));
        PressKey(c.letter, Qt::AltModifier);
    });
    EXPECT_EQ(platform::CurrentPrompts().MessageBox(nullptr, "Question?", "Caption", c.buttons), c.answer);
    // Both lists are sorted, so the order in which the box lists its buttons does not matter.
    texts.sort();
    QStringList expected = QString(c.texts).split(',');
    expected.sort();
    EXPECT_EQ(texts, expected);
}

// The three-button warning reads Save and Discard but still answers IDYES and IDNO, while the
// two-button question keeps Yes and No.
const MnemonicCase kMnemonics[] = {
    {MB_YESNOCANCEL | MB_ICONWARNING, "&Save,&Discard,&Cancel", Qt::Key_S, IDYES},
    {MB_YESNOCANCEL | MB_ICONWARNING, "&Save,&Discard,&Cancel", Qt::Key_D, IDNO},
    {MB_YESNOCANCEL | MB_ICONWARNING, "&Save,&Discard,&Cancel", Qt::Key_C, IDCANCEL},
    {MB_YESNO | MB_ICONQUESTION, "&Yes,&No", Qt::Key_N, IDNO},
    {MB_YESNO | MB_ICONQUESTION, "&Yes,&No", Qt::Key_Y, IDYES},
};

INSTANTIATE_TEST_SUITE_P(Boxes, PromptMnemonicTest, ::testing::ValuesIn(kMnemonics));
