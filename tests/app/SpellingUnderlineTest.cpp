// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>

#include "ByteText.h"
#include "ByteTextInput.h"
#include "CodePage.h"
#include "Eventually.h"
#include "Keyboard.h"
#include "Spelling.h"
#include "SpellingUnderline.h"

namespace {

using murvo::exchange::SpellChecker;

// Checks a text box's spelling underlines against the de_DE dictionary: which words get one, what
// the context menu does with them, and how little of a long text is looked at. The fixture shows a
// focused box and hands SpellingUnderline three callbacks that lead to one shared SpellChecker, so
// a word added through the menu counts in the next check. UpdateNow checks without the wait that
// typing starts, and UnderlinedWords turns the underlined ranges back into text for comparison.
std::shared_ptr<SpellChecker> German() {
    std::unique_ptr<SpellChecker> checker;
    const murvo::Status opened = SpellChecker::Open("de_DE", murvo::exchange::CodePage(), checker);
    EXPECT_TRUE(opened.ok()) << opened.message;
    return std::shared_ptr<SpellChecker>(std::move(checker));
}

class SpellingUnderlineTest : public testing::Test {
protected:
    void SetUp() override {
        box = new widgets::ByteTextEdit(nullptr, {});
        box->resize(400, 200);
        box->show();
        box->activateWindow();
        box->setFocus();
        ASSERT_EVENTUALLY(QApplication::focusWidget() == box);
        checker = German();
        // German only records a failed open and goes on, so this stops the test before the
        // callbacks below would use a null checker.
        ASSERT_TRUE(checker);
        SpellingService spelling;
        spelling.misspelt = [this](std::string_view text) {
            std::vector<std::pair<std::size_t, std::size_t>> words;
            // Spans become pairs of start and length within the text passed in: for "Das Schwerd"
            // the pair is {4, 7}.
            for (const murvo::exchange::WordSpan& word : checker->Misspelt(text))
                words.emplace_back(word.begin, word.size);
            return words;
        };
        spelling.suggest = [this](std::string_view word) { return checker->Suggest(word); };
        spelling.addWord = [this](const std::string& word) {
            checker->AddWord(word);
            added.push_back(word);
        };
        underline = new SpellingUnderline(box, spelling);
    }
    void TearDown() override { delete box; }

    std::vector<QString> UnderlinedWords() const {
        std::vector<QString> words;
        const QString text = box->toPlainText();
        for (const auto& [at, size] : underline->Underlined()) words.push_back(text.mid(at, size));
        return words;
    }

    widgets::ByteTextEdit* box = nullptr;
    std::shared_ptr<SpellChecker> checker;
    SpellingUnderline* underline = nullptr;
    std::vector<std::string> added;
};

TEST_F(SpellingUnderlineTest, UnderlinesMisspeltWordsAMomentAfterTyping) {
    // The empty result below covers the tag as well: its name is not underlined as a misspelt
    // word.
    box->SetText(QStringLiteral("<TextColor1>Das Schwert"));
    underline->UpdateNow();
    EXPECT_TRUE(underline->Underlined().empty());
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    box->setTextCursor(end);
    TypeKeys(QStringLiteral(" ist scharff"));
    // Typing only starts the wait; the words are checked once it is over.
    EXPECT_TRUE(underline->Underlined().empty());
    ASSERT_EVENTUALLY_EQ(UnderlinedWords(), std::vector<QString>{QStringLiteral("scharff")});
    const QList<QTextEdit::ExtraSelection> selections = box->extraSelections();
    ASSERT_EQ(selections.size(), 1);
    EXPECT_EQ(selections[0].format.underlineStyle(), QTextCharFormat::SpellCheckUnderline);
}

TEST_F(SpellingUnderlineTest, TheContextMenuReplacesTheWordOrAddsItToTheDictionary) {
    box->SetText(QStringLiteral("Das Schwerd und Hollowmere"));
    underline->UpdateNow();
    ASSERT_EQ(UnderlinedWords(), (std::vector<QString>{QStringLiteral("Schwerd"), QStringLiteral("Hollowmere")}));
    // Position 6 falls inside "Schwerd", which takes up 4 to 10; position 20 further down falls
    // inside "Hollowmere", 16 to 25.
    const QRect word = box->cursorRect([this] {
        QTextCursor at(box->document());
        at.setPosition(6);
        return at;
    }());
    std::unique_ptr<QMenu> menu(underline->MenuAt(word.center()));
    ASSERT_FALSE(menu->actions().isEmpty());
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Schwert"));
    menu->actions().front()->trigger();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Das Schwert und Hollowmere"));
    // A single undo must bring the old word back, so the replacement has to be one edit.
    box->undo();
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Das Schwerd und Hollowmere"));

    underline->UpdateNow();
    const QRect name = box->cursorRect([this] {
        QTextCursor at(box->document());
        at.setPosition(20);
        return at;
    }());
    menu.reset(underline->MenuAt(name.center()));
    QAction* add = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("&Add to Dictionary")) add = action;
    ASSERT_NE(add, nullptr);
    add->trigger();
    EXPECT_EQ(added, std::vector<std::string>{"Hollowmere"});
    // No UpdateNow comes before this, so adding the word must itself refresh the underlines.
    EXPECT_EQ(UnderlinedWords(), std::vector<QString>{QStringLiteral("Schwerd")});
}

TEST_F(SpellingUnderlineTest, AMegabyteChecksOnlyWhatIsShown) {
    QString text;
    while (text.size() < 1 << 20) text += QStringLiteral("Das Schwerd ist gut. ");
    // The sentence has 21 characters, so about 49,900 copies are needed, each with one misspelt
    // word.
    box->SetText(text);
    underline->UpdateNow();
    const std::vector<std::pair<int, int>> words = underline->Underlined();
    ASSERT_FALSE(words.empty());
    // Checking the whole text would give tens of thousands of words. The limits leave room for
    // differing fonts: 200 sentences are 4,200 characters, well below 20,000.
    EXPECT_LT(words.size(), 200u);
    EXPECT_LT(words.back().first, 20000);
}

}  // namespace
