// SPDX-License-Identifier: GPL-3.0-or-later
// The long-text line edit against the toolkit's own: the same keys, clicks and scrolling give
// the same text, caret, selection and picture, and a text of a megabyte still edits.
#include "ByteLineEdit.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QShortcut>
#include <QTest>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

#include "Eventually.h"
#include "Keyboard.h"

namespace {

using widgets::ByteLineEdit;

// A shown window holding one box of each kind, the same size, with the same font.
struct Pair {
    // The window must be on screen before a test uses the boxes, since focus and painting depend
    // on it. The constructor checks this with EXPECT, because a fatal ASSERT cannot be used in a
    // constructor. The box's callback holds this object's address, so a Pair has to stay where it
    // was made.
    Pair() {
        window.resize(260, 80);
        auto* layout = new QVBoxLayout(&window);
        reference = new QLineEdit(&window);
        widgets::SetUpByteLineEdit(reference, [](const QString&) {});
        box = new ByteLineEdit(&window, [this](const QString& character) { refused.push_back(character); });
        // QLineEdit stops at 32767 characters by default, so the limit is lifted on both boxes and
        // neither cuts a text the other keeps.
        reference->setMaxLength(INT_MAX);
        box->setMaxLength(INT_MAX);
        for (QWidget* edit : {static_cast<QWidget*>(reference), static_cast<QWidget*>(box)}) {
            // Equal fixed sizes let the pictures be compared pixel by pixel and let one click
            // position mean the same place in both boxes.
            edit->setFixedSize(200, 24);
            layout->addWidget(edit);
        }
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    QLineEdit* reference;
    ByteLineEdit* box;
    // Filled by the box's callback, one entry for each character reported; the reference's
    // callback drops its reports.
    std::vector<QString> refused;
};

// One key press. The text is what the key types, and it stays empty for keys that only move,
// delete or give a command.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text = {};
};

// What a box holds after the keys: its text, caret and selection, read before it loses the focus.
struct Outcome {
    QString text;
    int cursor;
    QString selected;
    // The comparison covers all three fields, so a case fails on a wrong caret or selection even
    // when the text is right.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by its name and prints both outcomes readably when a comparison fails.
void PrintTo(const Outcome& outcome, std::ostream* out) {
    *out << '"' << outcome.text.toStdString() << "\" caret " << outcome.cursor << " selected \""
         << outcome.selected.toStdString() << '"';
}

// A template, because the two boxes are compared through functions of the same names and not
// through a common interface. The keys go to whatever has the focus, so the focus is set first and
// its events are handled before the text is put in. The caret is placed after setText, which moves
// it to the end.
template <class Box>
Outcome PressKeys(Box* edit, const QString& start, int cursor, const std::vector<Key>& keys) {
    edit->setFocus();
    QApplication::processEvents();
    edit->setText(start);
    edit->setCursorPosition(cursor);
    for (const Key& key : keys) PressKey(key.key, key.modifiers, key.text);
    return {edit->text(), edit->cursorPosition(), edit->selectedText()};
}

// 28 characters long. The words start at 0, 4, 8, 15, 20 and 25, with the hyphen at 7, the full
// stop at 19 and two spaces at 13, which gives the word cases punctuation and a double gap to
// cross.
const QString kWords = QStringLiteral("one two-three  four.five six");
// Hebrew words, read from the right, with a word of Latin letters among them.
const QString kHebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD abc \u05D8\u05D5\u05D1");

constexpr Qt::KeyboardModifiers kCtrl = Qt::ControlModifier;
constexpr Qt::KeyboardModifiers kShift = Qt::ShiftModifier;

// The reference is the expected value: no case spells out its result. Each runs the same keys on
// both boxes and compares what they hold afterwards.
TEST(ByteLineEditTest, KeysEditAsTheToolkitsLineEditDoes) {
    const struct {
        const char* name;
        int cursor;
        std::vector<Key> keys;
        // Cases that name no text of their own start from kWords; the right-to-left ones replace
        // it.
        QString text = kWords;
    } cases[] = {
        {"typing", 3, {{Qt::Key_A, {}, "a"}, {Qt::Key_B, {}, "b"}}},
        {"arrows and backspace", 5, {{Qt::Key_Left}, {Qt::Key_Left}, {Qt::Key_Backspace}, {Qt::Key_Right}}},
        {"delete", 0, {{Qt::Key_Delete}, {Qt::Key_Delete}}},
        {"words forward", 0, {{Qt::Key_Right, kCtrl}, {Qt::Key_Right, kCtrl}, {Qt::Key_Right, kCtrl}}},
        {"words back",
         28,
         {{Qt::Key_Left, kCtrl}, {Qt::Key_Left, kCtrl}, {Qt::Key_Left, kCtrl}, {Qt::Key_Left, kCtrl}}},
        {"select words", 4, {{Qt::Key_Right, kCtrl | kShift}, {Qt::Key_Right, kCtrl | kShift}}},
        {"select to start", 9, {{Qt::Key_Home, kShift}}},
        {"select to end, type over", 9, {{Qt::Key_End, kShift}, {Qt::Key_X, {}, "x"}}},
        {"select left, collapse right", 9, {{Qt::Key_Left, kShift}, {Qt::Key_Left, kShift}, {Qt::Key_Right}}},
        {"select right, collapse left", 9, {{Qt::Key_Right, kShift}, {Qt::Key_Right, kShift}, {Qt::Key_Left}}},
        {"delete word back", 13, {{Qt::Key_Backspace, kCtrl}}},
        {"delete word forward", 4, {{Qt::Key_Delete, kCtrl}}},
        {"select all, delete", 3, {{Qt::Key_A, kCtrl}, {Qt::Key_Delete}}},
        {"home, end", 3, {{Qt::Key_Home}, {Qt::Key_Q, {}, "q"}, {Qt::Key_End}, {Qt::Key_W, {}, "w"}}},
        {"typing undone at once", 3, {{Qt::Key_A, {}, "a"}, {Qt::Key_B, {}, "b"}, {Qt::Key_Z, kCtrl}}},
        {"undo, redo", 3, {{Qt::Key_A, {}, "a"}, {Qt::Key_Z, kCtrl}, {Qt::Key_Z, kCtrl | kShift}}},
        {"cut, paste", 0, {{Qt::Key_End, kShift}, {Qt::Key_X, kCtrl}, {Qt::Key_V, kCtrl}, {Qt::Key_V, kCtrl}}},
        {"undo a paste", 0, {{Qt::Key_Right, kShift}, {Qt::Key_C, kCtrl}, {Qt::Key_V, kCtrl}, {Qt::Key_Z, kCtrl}}},
        {"enter types nothing", 2, {{Qt::Key_Return}, {Qt::Key_Escape}, {Qt::Key_Tab, kCtrl}}},
        {"right to left: arrows", 5, {{Qt::Key_Right}, {Qt::Key_Right}, {Qt::Key_Left, kShift}}, kHebrew},
        {"right to left: words",
         0,
         {{Qt::Key_Left, kCtrl}, {Qt::Key_Left, kCtrl}, {Qt::Key_Right, kCtrl | kShift}},
         kHebrew},
    };
    // The whole table runs a second time on read-only boxes, where moving, selecting and copying
    // still have to agree while the editing keys must leave the text alone.
    for (const bool readOnly : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(readOnly ? "read only" : "editable");
            // A new pair for each case, so that no undo history, selection or scroll position is
            // carried over from the one before.
            Pair pair;
            pair.reference->setReadOnly(readOnly);
            pair.box->setReadOnly(readOnly);
            const Outcome expected = PressKeys(pair.reference, c.text, c.cursor, c.keys);
            EXPECT_EQ(PressKeys(pair.box, c.text, c.cursor, c.keys), expected);
        }
}

// Where two pictures differ, as a rectangle (empty when they are the same).
QRect Differences(const QImage& a, const QImage& b) {
    // Pictures of different sizes cannot be compared by pixel, so the answer is a rectangle
    // covering both, which is never empty unless both pictures are.
    if (a.size() != b.size()) return QRect(QPoint(0, 0), a.size().expandedTo(b.size()));
    // Both are brought to one format first, so that only a difference in colour counts and not one
    // in how the pixels are stored.
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    QRect differing;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            if (left.pixel(x, y) != right.pixel(x, y)) differing |= QRect(x, y, 1, 1);
    // The union grows to the smallest rectangle round every differing pixel: pixels at (3,2) and
    // (10,5) give x 3, y 2, 8 wide and 4 high.
    return differing;
}

// What a drawing case does to a box after setting its text: the caret to the start, then to a
// position, then a selection, each when given.
struct Placing {
    bool home = false;
    // Minus one means that this step is left out, since 0 is a real position. The same holds for
    // selectionStart.
    int cursor = -1;
    int selectionStart = -1;
    int selectionLength = 0;
};

// Each step is painted, as it would be on screen: the toolkit's box scrolls when it paints.
template <class Box>
void Place(Box* edit, const QString& text, const Placing& placing) {
    // setText leaves the caret at the end, so a long text begins scrolled to its end and the later
    // steps scroll it back from there. The last step is not painted here; the caller's own grab
    // does that.
    edit->setText(text);
    edit->grab();
    if (placing.home) edit->home(false);
    edit->grab();
    if (placing.cursor >= 0) edit->setCursorPosition(placing.cursor);
    edit->grab();
    if (placing.selectionStart >= 0) edit->setSelection(placing.selectionStart, placing.selectionLength);
}

// Both boxes answer this input method query, so the caret can be compared without reading it out
// of a picture.
int CaretX(QWidget* edit) { return edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(); }

TEST(ByteLineEditTest, DrawsAndScrollsAsTheToolkitsLineEditDoes) {
    QString longText;
    QString longHebrew;
    // The Latin text comes to 410 characters: ten words of 6 with their space and fifty of 7. The
    // case that selects 140 characters from 300 therefore reaches past the end and also checks
    // that the selection stops at 410.
    for (int word = 0; word < 60; ++word) {
        longText += QStringLiteral("word%1 ").arg(word);
        longHebrew += kHebrew + QStringLiteral(" %1 ").arg(word);
    }
    // A box scrolled into its text lays out only the part shown, so its glyphs may sit a
    // fraction of a pixel off; the caret is then compared, within a pixel.
    const struct {
        const char* name;
        QString text;
        Placing placing;
        // Only where this is true are the pictures compared; the other cases rest on the caret's
        // position alone.
        bool shownFromItsStart;
    } cases[] = {
        {"short", QStringLiteral("Hello, world"), {}, true},
        {"right to left", QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"), {}, true},
        {"mixed directions", QStringLiteral("abc \u05E9\u05DC\u05D5\u05DD def"), {false, 6}, true},
        {"controls as spaces",
         QStringLiteral("a\tb\x01"
                        "c\nd"),
         {},
         true},
        // The toolkit's box draws a caret at a selection's end even without the focus.
        {"selection", QStringLiteral("Hello, world"), {false, -1, 2, 5}, false},
        {"long, at its start", longText, {true}, true},
        {"long, at its end", longText, {}, false},
        {"long, caret past the right edge", longText, {true, 100}, false},
        {"long, caret back past the left edge", longText, {false, 200}, false},
        {"long, selection across the edge", longText, {false, -1, 300, 140}, false},
        {"long, a word from the end", longText, {false, int(longText.size()) - 7}, false},
        {"long right to left, at its end", longHebrew, {}, false},
        {"long right to left, at its start", longHebrew, {true}, false},
        {"long right to left, caret past the far edge", longHebrew, {true, 100}, false},
        {"long right to left, caret back past the near edge", longHebrew, {false, 200}, false},
    };
    // The toolkit's box reports its caret from its text's origin, this one from its own.
    int caretOffset = 0;
    {
        // The constant distance between the two origins is measured once with a short text that
        // scrolls in neither box. Every case then allows one pixel either side of it.
        Pair pair;
        pair.reference->setText("x");
        pair.box->setText("x");
        pair.reference->grab();
        caretOffset = CaretX(pair.box) - CaretX(pair.reference);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair;
        // Neither box has the focus, so that no caret blinks in the pictures.
        pair.window.setFocusPolicy(Qt::StrongFocus);
        pair.window.setFocus();
        // If the focus were on one of the boxes, its caret could appear in one picture and not in
        // the other, so the case stops here.
        ASSERT_EQ(QApplication::focusWidget(), &pair.window);
        Place(pair.reference, c.text, c.placing);
        Place(pair.box, c.text, c.placing);
        // The reference is painted before the carets are compared, because its scrolling is only
        // up to date after a paint.
        const QImage expected = pair.reference->grab().toImage();
        EXPECT_NEAR(CaretX(pair.box) - CaretX(pair.reference), caretOffset, 1);
        if (!c.shownFromItsStart) continue;
        const QImage drawn = pair.box->grab().toImage();
        const QRect differing = Differences(drawn, expected);
        EXPECT_TRUE(differing.isEmpty()) << "they differ in " << differing.x() << ',' << differing.y() << ' '
                                         << differing.width() << 'x' << differing.height();
        // With MURVO_SHOTS set to a folder, a failing case leaves both pictures there under the
        // case's name, ready to be looked at side by side.
        if (!differing.isEmpty() && qEnvironmentVariableIsSet("MURVO_SHOTS")) {
            expected.save(QString("%1/%2-reference.png").arg(qgetenv("MURVO_SHOTS"), c.name));
            pair.box->grab().save(QString("%1/%2-box.png").arg(qgetenv("MURVO_SHOTS"), c.name));
        }
    }
}

TEST(ByteLineEditTest, ShowsWhatAnInputMethodComposesAndTakesWhatItCommitsAsTheToolkitsLineEditDoes) {
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    // The composition is two characters long and underlined throughout. Its caret is put after the
    // second, and the length 0 in that attribute asks for the caret to be hidden.
    const QList<QInputMethodEvent::Attribute> composing = {
        {QInputMethodEvent::TextFormat, 0, 2, underlined},
        {QInputMethodEvent::Cursor, 2, 0, QVariant()},
    };
    // The steps run in order on the same two boxes, so the commit ends the composition that the
    // first step began.
    const struct {
        const char* name;
        std::function<void(QWidget*)> send;
        QString text;
    } steps[] = {
        {"composing",
         [&](QWidget* edit) {
             QInputMethodEvent event(QStringLiteral("\u00E9t"), composing);
             QApplication::sendEvent(edit, &event);
         },
         QStringLiteral("Hello")},
        {"committed",
         [](QWidget* edit) {
             QInputMethodEvent event;
             event.setCommitString(QStringLiteral("\u00E9t"));
             QApplication::sendEvent(edit, &event);
         },
         QStringLiteral("He\u00E9tllo")},
    };
    // The window takes the focus and the events are sent straight to the boxes, so no blinking
    // caret can make the pictures differ.
    Pair pair;
    pair.window.setFocusPolicy(Qt::StrongFocus);
    pair.window.setFocus();
    pair.reference->setText("Hello");
    pair.box->setText("Hello");
    pair.reference->setCursorPosition(2);
    pair.box->setCursorPosition(2);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.send(pair.reference);
        step.send(pair.box);
        // Composed text is drawn but is not yet part of the text, so this is still "Hello" after
        // the first step. The commit goes in at caret 2, between "He" and "llo".
        EXPECT_EQ(pair.reference->text(), step.text);
        EXPECT_EQ(pair.box->text(), step.text);
        const QRect differing = Differences(pair.box->grab().toImage(), pair.reference->grab().toImage());
        EXPECT_TRUE(differing.isEmpty()) << "they differ in " << differing.x() << ',' << differing.y() << ' '
                                         << differing.width() << 'x' << differing.height();
    }
}

TEST(ByteLineEditTest, ScreenReadersReadAndEditItAsTheToolkitsLineEdit) {
    Pair pair;
    pair.reference->setText(kWords);
    pair.box->setText(kWords);
    // Selects "two", characters 4 to 6, so that the selection and caret compared below are not
    // merely zeros.
    pair.reference->setSelection(4, 3);
    pair.box->setSelection(4, 3);
    QAccessibleInterface* reference = QAccessible::queryAccessibleInterface(pair.reference);
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(pair.box);
    // The later checks use these interfaces directly, so a missing one has to end the test here.
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->textInterface(), nullptr);
    ASSERT_NE(box->editableTextInterface(), nullptr);
    EXPECT_EQ(box->role(), reference->role());
    EXPECT_EQ(box->text(QAccessible::Value), reference->text(QAccessible::Value));
    EXPECT_EQ(box->state().editable, reference->state().editable);
    QAccessibleTextInterface* text = box->textInterface();
    QAccessibleTextInterface* expected = reference->textInterface();
    EXPECT_EQ(text->characterCount(), expected->characterCount());
    EXPECT_EQ(text->cursorPosition(), expected->cursorPosition());
    EXPECT_EQ(text->text(2, 9), expected->text(2, 9));
    int start = 0, end = 0, expectedStart = 0, expectedEnd = 0;
    text->selection(0, &start, &end);
    expected->selection(0, &expectedStart, &expectedEnd);
    // One comparison for both ends: four characters in would be 4 and 7 here, the end being the
    // position after the last selected character.
    EXPECT_EQ(std::pair(start, end), std::pair(expectedStart, expectedEnd));
    EXPECT_EQ(text->textAtOffset(9, QAccessible::WordBoundary, &start, &end),
              expected->textAtOffset(9, QAccessible::WordBoundary, &expectedStart, &expectedEnd));

    // Replaces "one" in both boxes through the interface alone, the way a screen reader would,
    // without any key press.
    box->editableTextInterface()->replaceText(0, 3, "ONE");
    reference->editableTextInterface()->replaceText(0, 3, "ONE");
    EXPECT_EQ(pair.box->text(), pair.reference->text());
    EXPECT_TRUE(pair.box->isUndoAvailable()) << "an edit by a screen reader is undone as typing is";
}

TEST(ByteLineEditTest, ClicksPlaceTheCaretAndSelectWordsAsTheToolkitsLineEditDoes) {
    for (const QString& text : {kWords, kHebrew})
        for (int x = 0; x < 200; x += 7) {
            SCOPED_TRACE(x);
            SCOPED_TRACE(text.toStdString());
            // A fresh pair for each position: a click soon after the previous position's double
            // click could otherwise count as a triple click and select everything.
            Pair pair;
            pair.reference->setText(text);
            pair.box->setText(text);
            pair.reference->grab();  // the toolkit's box scrolls when it paints
            const QPoint at(x, 12);
            QTest::mouseClick(pair.reference, Qt::LeftButton, {}, at);
            // Read before the double click, which moves the caret to the end of the word it
            // selects.
            const int caret = pair.reference->cursorPosition();
            QTest::mouseDClick(pair.reference, Qt::LeftButton, {}, at);
            const QString word = pair.reference->selectedText();
            QTest::mouseClick(pair.box, Qt::LeftButton, {}, at);
            EXPECT_EQ(pair.box->cursorPosition(), caret);
            QTest::mouseDClick(pair.box, Qt::LeftButton, {}, at);
            EXPECT_EQ(pair.box->selectedText(), word);
        }
}

TEST(ByteLineEditTest, AMegabyteTextShowsOnlyItsEndAndStillEdits) {
    Pair pair;
    QString text;
    while (text.size() < (1 << 20)) text += QStringLiteral("long value ");
    pair.box->setText(text);
    // The text is over a million characters long, so a first shown character this close to the end
    // means that only a short stretch of it was laid out.
    EXPECT_GT(pair.box->FirstShownCharacter(), text.size() - 200) << "the end is shown, as after any text set";

    pair.box->setFocus();
    // setText left the caret at the end and setFocus does not select the text, so the character is
    // added there and replaces nothing.
    PressKey(Qt::Key_Exclam, {}, "!");
    EXPECT_EQ(pair.box->text(), text + "!");
    PressKey(Qt::Key_Home);
    EXPECT_EQ(pair.box->FirstShownCharacter(), 0);
    PressKey(Qt::Key_Right, kCtrl);
    // The next word starts after "long " at 5, which is where the caret has to land.
    EXPECT_EQ(pair.box->cursorPosition(), 5);
    // Moving the caret in between does not discard the undo history: the one typed character is
    // still taken back.
    PressKey(Qt::Key_Z, kCtrl);
    EXPECT_EQ(pair.box->text(), text);
    EXPECT_FALSE(pair.box->grab().toImage().isNull());
}

TEST(ByteLineEditTest, RefusesACharacterTheCodePageCannotHoldWhereverItComesFrom) {
    Pair pair;
    pair.box->setText("kept");
    pair.box->setFocus();
    // A Latin letter with a macron, which windows-1252 has no byte for.
    const QString unencodable = QStringLiteral("\u0101");
    // Typing, pasting and inserting by a call are the three ways in that are tried here.
    const std::vector<std::function<void()>> roads = {
        [&] { PressKey(Qt::Key_A, {}, unencodable); },
        [&] {
            QGuiApplication::clipboard()->setText("x" + unencodable);
            PressKey(Qt::Key_V, kCtrl);
        },
        [&] { pair.box->insert(unencodable); },
    };
    for (size_t road = 0; road < roads.size(); ++road) {
        SCOPED_TRACE(road);
        pair.refused.clear();
        roads[road]();
        // The paste also carried an "x" that could be encoded. It must not arrive either, because
        // a text is refused as a whole.
        EXPECT_EQ(pair.box->text(), "kept");
        // The report comes after the call has returned, so the test waits for it. Exactly one is
        // expected for each refused text, and it names the character alone.
        ASSERT_EVENTUALLY(pair.refused.size() == 1u);
        EXPECT_EQ(pair.refused[0], unencodable);
    }
}

TEST(ByteLineEditTest, TakesItsEditingKeysBeforeTheWindowsShortcutsAndLeavesTheOthers) {
    Pair pair;
    int windowUndos = 0;
    int windowOpens = 0;
    // The window's undo uses the same keys as the box's own. With the focus in an editable box,
    // only the box may act on them.
    auto* undo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), &pair.window);
    QObject::connect(undo, &QShortcut::activated, [&] { ++windowUndos; });
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), &pair.window);
    QObject::connect(open, &QShortcut::activated, [&] { ++windowOpens; });

    pair.box->setFocus();
    PressKey(Qt::Key_A, {}, "a");
    PressKey(Qt::Key_Z, kCtrl);
    PressKey(Qt::Key_O, kCtrl);
    // The typed letter is gone again, so the box itself performed the undo.
    EXPECT_EQ(pair.box->text(), "");
    EXPECT_EQ(windowUndos, 0);
    // The box has no use for this chord, so it still reaches the window.
    EXPECT_EQ(windowOpens, 1);

    pair.box->setReadOnly(true);
    PressKey(Qt::Key_Z, kCtrl);
    EXPECT_EQ(windowUndos, 1) << "a box that cannot be edited leaves undo to the window";
}

TEST(ByteLineEditTest, TabSelectsEverythingAndFilesDroppedGoOnToTheWindow) {
    Pair pair;
    pair.box->setText("all of it");
    // Starts from the other box so that Tab moves the focus on, since the reason for the focus
    // change is what makes the box select its text.
    pair.reference->setFocus();
    PressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), pair.box);
    EXPECT_EQ(pair.box->selectedText(), "all of it");

    QMimeData file;
    // The dragged file carries text as well as a URL. The URL decides, so the box must not take
    // the path as text.
    file.setUrls({QUrl::fromLocalFile("/tmp/MurvoEnglish.bin")});
    file.setText("/tmp/MurvoEnglish.bin");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &file, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pair.box, &enter);
    EXPECT_FALSE(enter.isAccepted());

    QMimeData words;
    words.setText("dropped ");
    QDragEnterEvent wordsEnter(QPoint(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pair.box, &wordsEnter);
    EXPECT_TRUE(wordsEnter.isAccepted());
    QDropEvent drop(QPointF(1, 12), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pair.box, &drop);
    // The drop lands at the very start. The selection that Tab made is dropped first, otherwise
    // the words would have replaced the whole text.
    EXPECT_EQ(pair.box->text(), "dropped all of it");
}

}  // namespace
