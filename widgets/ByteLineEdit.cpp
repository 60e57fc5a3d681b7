// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteLineEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLine>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

namespace widgets {
namespace {

// The gaps between the frame's inside and the text, as the toolkit's line edit keeps them.
constexpr int kHorizontalMargin = 2;
// Only the two size hints count this gap; LineRect centres the line in whatever height the box
// really has.
constexpr int kVerticalMargin = 1;
// Characters laid out at first for a slice; a slice that falls short doubles.
constexpr int kFirstSlice = 64;
// Characters read either side of a position to find the boundary next to it.
constexpr int kBoundaryContext = 32;
// Characters an input method sees either side of the caret.
constexpr int kSurroundingText = 256;

// Control characters and line separators are drawn as spaces, not as missing-glyph boxes.
QString DisplayedForm(QString text) {
    // Every character is replaced by exactly one other and none is removed, so an index into the
    // laid-out slice stays valid for the text it came from. A tab is left for the layout to space
    // out.
    for (QChar& character : text) {
        const char16_t code = character.unicode();
        if ((code < 0x20 && code != 0x09) || character == QChar::LineSeparator ||
            character == QChar::ParagraphSeparator || character == QChar::ObjectReplacementCharacter)
            character = QLatin1Char(' ');
    }
    return text;
}

bool IsSpace(QChar character) { return character.isSpace(); }

// The punctuation that makes a word of its own when the caret moves by words.
bool IsWordSeparator(QChar character) {
    // A run of these counts as one word: on "--x" the caret steps from 0 to 2. Spaces are not
    // listed, since the word functions skip them separately.
    constexpr std::u16string_view kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return kSeparators.find(character.unicode()) != std::u16string_view::npos;
}

// A slice never starts inside a character or before a mark that belongs to the one before.
int StartOfCharacter(const QString& text, int at) {
    while (at > 0 && at < text.size() && (text.at(at).isLowSurrogate() || text.at(at).isMark())) --at;
    // A low surrogate or a combining mark at the position moves it back to the character it
    // belongs to. Position 0 and the text's end come back unchanged.
    return at;
}

int EndOfCharacter(const QString& text, int at) {
    while (at < text.size() && at > 0 && (text.at(at).isLowSurrogate() || text.at(at).isMark())) ++at;
    // Moves on instead of back, so a slice takes in the whole last character and may be a little
    // longer than was asked for.
    return at;
}

QString WithShortcut(const QString& label, QKeySequence::StandardKey key) {
    // QMenu shows what follows a tab in its shortcut column. This is only a label and registers no
    // shortcut, so the key still reaches the box as a key press.
    const QString keys = QKeySequence(key).toString(QKeySequence::NativeText);
    return keys.isEmpty() ? label : label + QLatin1Char('\t') + keys;
}

// Screen readers see the box as an editable text with its value.
class AccessibleByteLineEdit final : public QAccessibleWidget,
                                     public QAccessibleTextInterface,
                                     public QAccessibleEditableTextInterface {
public:
    explicit AccessibleByteLineEdit(QWidget* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    // The object has several base classes at different addresses. Each cast picks the right one
    // before the pointer loses its type; returning plain "this" would hand out the wrong address.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        // The value is the whole text, not just the slice that is laid out for drawing.
        if (kind == QAccessible::Value) return Box()->text();
        return QAccessibleWidget::text(kind);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = !Box()->isReadOnly();
        state.readOnly = !state.editable;
        state.selectableText = true;
        return state;
    }

    // The text interface: what a screen reader reads and moves through.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // The box has one selection at most, number 0. For any other number, or with nothing
        // selected, both ends stay 0 and the box's -1 for "no selection" never gets out.
        if (index != 0 || !Box()->hasSelectedText()) return;
        *start = Box()->selectionStart();
        *end = *start + Box()->selectionLength();
    }
    int selectionCount() const override { return Box()->hasSelectedText() ? 1 : 0; }
    // There is room for one selection only, so adding one replaces the one there was. The
    // interface speaks of an end, the box of a length.
    void addSelection(int start, int end) override { Box()->setSelection(start, end - start); }
    void removeSelection(int index) override {
        if (index == 0) Box()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0) Box()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return Box()->cursorPosition(); }
    void setCursorPosition(int position) override { Box()->setCursorPosition(position); }
    QString text(int start, int end) const override { return Box()->text().mid(start, end - start); }
    int characterCount() const override { return int(Box()->text().size()); }
    QRect characterRect(int offset) const override {
        // A character outside the laid-out slice has no rectangle; that null answer is passed on
        // and not moved to screen coordinates.
        const QRect rect = Box()->CharacterRect(offset);
        return rect.isNull() ? rect : QRect(Box()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        return Box()->PositionAtPoint(Box()->mapFromGlobal(point));
    }
    // Scrolling is a result of moving the caret here, so this also drops the selection.
    void scrollToSubstring(int, int end) override { Box()->setCursorPosition(end); }
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

    // The editable text interface, which edits as typing does.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Selects the range and inserts over it, so the read-only state, the refusal of characters,
    // the length limit and undo apply as they do to a paste. With start equal to end nothing is
    // selected and the text is simply inserted there.
    void replaceText(int start, int end, const QString& text) override {
        Box()->setSelection(start, end - start);
        Box()->insert(text);
    }

private:
    ByteLineEdit* Box() const { return static_cast<ByteLineEdit*>(widget()); }
};

// Qt offers every object to the installed factories by class name. A null answer leaves the object
// to the others, and the name check is what makes the cast in Box() valid.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (className == QLatin1String("widgets::ByteLineEdit") && object->isWidgetType())
        return new AccessibleByteLineEdit(static_cast<QWidget*>(object));
    return nullptr;
}

}  // namespace

// The whole text is kept in text_, but only a slice of it is ever laid out: shownCount_ characters
// from shownStart_, held in shown_, with the first shownOffset_ pixels hidden before the near
// edge. cursor_ and anchor_ are positions in the whole text, and the selection lies between them.
// Edits go through ReplaceSelection and then Edited; caret moves go through MoveCursor.
ByteLineEdit::ByteLineEdit(QWidget* parent, CharacterRefused refused) : QWidget(parent), refused_(std::move(refused)) {
    // A static initialiser runs once in the process, so the factory is installed with the first
    // box and not again for each later one.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(AccessibleFor);
        return true;
    }();
    (void)accessibleInstalled;
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    setBackgroundRole(QPalette::Base);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    // Without kerning or ligatures, as the classic edit control draws.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    setFont(unshaped);
    // Painting, hit testing and the caret queries use shown_ without a null check, so a layout has
    // to exist from the start, even for an empty text.
    LayOutShown();
}

ByteLineEdit::~ByteLineEdit() = default;

// Replaces everything from the program's side: it works on a read-only box, puts the caret at the
// end, and emits textChanged but not textEdited.
void ByteLineEdit::setText(const QString& text) {
    if (!preedit_.isEmpty()) {
        // Cleared before the input method is reset, so that the old composition is no longer drawn
        // into the new text.
        preedit_.clear();
        if (hasFocus()) QGuiApplication::inputMethod()->reset();
    }
    // Undo steps hold positions in the old text and would change the wrong characters in the new
    // one.
    undoSteps_.clear();
    redoSteps_.clear();
    typingMerges_ = false;
    const bool changed = text != text_;
    const QString previous = std::exchange(text_, text);
    // The direction has to be known before ScrollToCaret, which lays the text out with it.
    rightToLeft_ = text_.isRightToLeft();
    if (changed) TellScreenReaders(0, previous, text_);
    cursor_ = anchor_ = int(text_.size());
    ScrollToCaret();
    update();
    if (changed) emit textChanged(text_);
}

// The pattern for every edit: ReplaceSelection changes the text and says whether anything changed,
// and only then does Edited scroll, repaint and emit the signals.
void ByteLineEdit::insert(const QString& text) {
    if (ReplaceSelection(text, EditKind::kOther)) Edited();
}

void ByteLineEdit::setCursorPosition(int position) { MoveCursor(std::clamp(position, 0, int(text_.size())), false); }

QString ByteLineEdit::selectedText() const { return text_.mid(selectionStart(), selectionLength()); }

// Minus one when nothing is selected. The caret may lie before the anchor, so the smaller of the
// two is the start.
int ByteLineEdit::selectionStart() const { return hasSelectedText() ? std::min(cursor_, anchor_) : -1; }

int ByteLineEdit::selectionLength() const { return std::abs(cursor_ - anchor_); }

// The anchor goes to the start and the caret to the other end, each kept inside the text. A
// negative length selects backwards: start 9 with length -2 puts the anchor at 9 and the caret at
// 7.
void ByteLineEdit::setSelection(int start, int length) {
    const int size = int(text_.size());
    start = std::clamp(start, 0, size);
    anchor_ = start;
    MoveCursor(std::clamp(start + length, 0, size), true);
}

void ByteLineEdit::selectAll() {
    anchor_ = 0;
    MoveCursor(int(text_.size()), true);
}

// The caret stays where it is and nothing scrolls; only the anchor joins it.
void ByteLineEdit::deselect() {
    if (!hasSelectedText()) return;
    anchor_ = cursor_;
    update();
}

void ByteLineEdit::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    // A box that cannot be edited takes no input method either, so that no composition can begin
    // in it.
    setAttribute(Qt::WA_InputMethodEnabled, !readOnly);
    RestartBlink();
    update();
}

void ByteLineEdit::setFrame(bool frame) {
    frame_ = frame;
    // The frame's width is part of LineRect, so the room for the text has changed and the slice
    // has to be worked out again.
    ScrollToCaret();
    update();
}

void ByteLineEdit::setMaxLength(int length) {
    maxLength_ = std::max(0, length);
    // Shortening goes through setText, so it also clears the undo history and moves the caret to
    // the new end.
    if (text_.size() > maxLength_) setText(text_.left(maxLength_));
}

// The step is moved from one stack to the other and never copied or lost, so redo can put it back.
// Edited comes last because it emits signals, and by then both stacks are in order.
void ByteLineEdit::undo() {
    if (readOnly_ || undoSteps_.empty()) return;
    Step step = std::move(undoSteps_.back());
    undoSteps_.pop_back();
    Apply(step, false);
    redoSteps_.push_back(std::move(step));
    Edited();
}

void ByteLineEdit::redo() {
    if (readOnly_ || redoSteps_.empty()) return;
    Step step = std::move(redoSteps_.back());
    redoSteps_.pop_back();
    Apply(step, true);
    undoSteps_.push_back(std::move(step));
    Edited();
}

void ByteLineEdit::cut() {
    // The read-only check comes before the copy, so a cut that cannot remove anything leaves the
    // clipboard alone as well.
    if (readOnly_ || !hasSelectedText()) return;
    copy();
    if (ReplaceSelection(QString(), EditKind::kOther)) Edited();
}

void ByteLineEdit::copy() const {
    if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText());
}

void ByteLineEdit::paste() {
    const QString pasted = QGuiApplication::clipboard()->text();
    // With no text on the clipboard, a selection is still replaced by nothing; without a selection
    // there is then nothing to do.
    if ((!pasted.isEmpty() || hasSelectedText()) && ReplaceSelection(pasted, EditKind::kOther)) Edited();
}

void ByteLineEdit::InitStyleOption(QStyleOptionFrame* option) const {
    option->initFrom(this);
    option->rect = contentsRect();
    // The style is asked for the frame width with this same option, so its widget state and
    // rectangle are filled in first. Without a frame the width is 0 and the style leaves more room
    // for the text.
    option->lineWidth = frame_ ? style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this) : 0;
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    if (readOnly_) option->state |= QStyle::State_ReadOnly;
    option->features = QStyleOptionFrame::None;
}

QRect ByteLineEdit::LineRect() const {
    QStyleOptionFrame option;
    InitStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int height = fontMetrics().height();
    // Centres the line, with an odd pixel left above it: 20 pixels of room and a line of 15 give
    // (20 - 15 + 1) / 2 = 3 above and 2 below.
    const int top = contents.y() + (contents.height() - height + 1) / 2;
    return QRect(contents.x() + kHorizontalMargin, top, contents.width() - 2 * kHorizontalMargin, height);
}

QSize ByteLineEdit::sizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    // Room for 17 letters x and a line at least 14 pixels high, before the style adds its frame.
    const int height = std::max(metrics.height(), 14) + 2 * kVerticalMargin;
    const int width = metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * kHorizontalMargin;
    QStyleOptionFrame option;
    InitStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize ByteLineEdit::minimumSizeHint() const {
    ensurePolished();
    const QFontMetrics metrics(font());
    const int height = metrics.height() + std::max(2 * kVerticalMargin, metrics.leading());
    const int width = metrics.maxWidth();
    QStyleOptionFrame option;
    InitStyleOption(&option);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

// The one place where the user's edits change text_. It returns false, with nothing changed, for a
// read-only box, a refused character or an edit that would do nothing. The caller must call Edited
// after true, since neither the layout nor the direction is brought up to date here.
bool ByteLineEdit::ReplaceSelection(QString inserted, EditKind kind) {
    if (readOnly_) return false;
    if (RefusesLater(this, refused_, inserted)) return false;
    const int start = hasSelectedText() ? selectionStart() : cursor_;
    const int removedLength = selectionLength();
    // The selected characters make room too: with a limit of 10, 8 characters present and 2 of
    // them selected, 4 may come in. What does not fit is cut off, and if nothing is left the
    // selection is still removed.
    const qsizetype room = qsizetype(maxLength_) - (text_.size() - removedLength);
    if (inserted.size() > room) inserted.truncate(std::max<qsizetype>(0, room));
    if (inserted.isEmpty() && removedLength == 0) return false;

    const bool typing = kind == EditKind::kTyping;
    if (typing && typingMerges_ && removedLength == 0 && !undoSteps_.empty()) {
        Step& last = undoSteps_.back();
        // Typing joins the last step only where that step's text ends. After "a" typed at 3, a "b"
        // at 4 meets 3 + 1 = 4 and the step becomes "ab", so one undo takes back both. The step
        // keeps the caret and anchor from before the first letter.
        if (last.typing && last.position + last.inserted.size() == start) {
            last.inserted += inserted;
            text_.insert(start, inserted);
            TellScreenReaders(start, QString(), inserted);
            cursor_ = anchor_ = start + int(inserted.size());
            redoSteps_.clear();
            return true;
        }
    }
    // Filled in before text_ and the caret change, because undo needs the removed text and the old
    // selection.
    Step step{start, text_.mid(start, removedLength), inserted, cursor_, anchor_, typing};
    text_.replace(start, removedLength, inserted);
    TellScreenReaders(start, step.removed, inserted);
    cursor_ = anchor_ = start + int(inserted.size());
    undoSteps_.push_back(std::move(step));
    // A new edit makes the undone steps useless: their positions belong to a text that no longer
    // follows from this one.
    redoSteps_.clear();
    typingMerges_ = typing;
    return true;
}

// Swaps the step's two texts: forward puts the inserted one in place of the removed one, backward
// the reverse. Steps must be applied in strict stack order, because a position is only right for
// the text as it was at that step. Going back also restores the selection that was there before
// the edit.
void ByteLineEdit::Apply(const Step& step, bool forward) {
    const QString& present = forward ? step.removed : step.inserted;
    const QString& restored = forward ? step.inserted : step.removed;
    text_.replace(step.position, present.size(), restored);
    TellScreenReaders(step.position, present, restored);
    if (forward) {
        cursor_ = anchor_ = step.position + int(restored.size());
    } else {
        cursor_ = step.cursorBefore;
        anchor_ = step.anchorBefore;
    }
    // Typing after an undo or redo starts a step of its own and does not grow the one now on top
    // of the stack.
    typingMerges_ = false;
}

void ByteLineEdit::TellScreenReaders(int position, const QString& removed, const QString& inserted) {
    // Building and sending these events is skipped when no assistive program is listening.
    if (!QAccessible::isActive()) return;
    QAccessibleTextUpdateEvent changed(this, position, removed, inserted);
    QAccessible::updateAccessibility(&changed);
}

void ByteLineEdit::TellScreenReadersOfTheCaret() {
    if (!QAccessible::isActive()) return;
    QAccessibleTextCursorEvent moved(this, cursor_);
    QAccessible::updateAccessibility(&moved);
}

// Completes a change already made to text_. The direction comes first, as the layout in
// ScrollToCaret uses it, and the signals come last, so that their receivers find the text, caret
// and scrolling in agreement.
void ByteLineEdit::Edited() {
    rightToLeft_ = text_.isRightToLeft();
    TellScreenReadersOfTheCaret();
    ScrollToCaret();
    RestartBlink();
    update();
    emit textEdited(text_);
    emit textChanged(text_);
}

// The position must already lie within the text; it is not checked here. With select the anchor
// stays and the selection stretches to the new caret, otherwise both move together. Any move also
// ends the run of typing that undo takes back at once.
void ByteLineEdit::MoveCursor(int position, bool select) {
    typingMerges_ = false;
    cursor_ = position;
    if (!select) anchor_ = position;
    TellScreenReadersOfTheCaret();
    ScrollToCaret();
    RestartBlink();
    update();
}

void ByteLineEdit::SelectionMoved() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Some platforms, such as X11, keep a second clipboard with whatever was last selected, which
    // a middle click pastes. Elsewhere this does nothing.
    if (hasSelectedText() && clipboard->supportsSelection()) clipboard->setText(selectedText(), QClipboard::Selection);
}

// Looks for the boundary in a short slice, so that a step through a very long text costs no more
// than one through a short text. At 100, with enough text after it, the slice is 68 to 164 and the
// finder starts at 32 in it; a boundary found there at 33 is position 101.
int ByteLineEdit::NextBoundary(QTextBoundaryFinder::BoundaryType type, int position) const {
    const int size = int(text_.size());
    if (position >= size) return size;
    const int begin = std::max(0, position - kBoundaryContext);
    for (int span = kFirstSlice;; span *= 2) {
        const int end = int(std::min<qint64>(size, qint64(position) + span));
        QTextBoundaryFinder finder(type, text_.constData() + begin, end - begin);
        finder.setPosition(position - begin);
        const qsizetype found = finder.toNextBoundary();
        // The slice's end is always a boundary to the finder; it is one of the text only there.
        if (found >= 0 && (begin + found < end || end == size)) return begin + int(found);
        if (end == size) return size;
    }
}

// The mirror of NextBoundary: the slice grows towards the start, with some text after the position
// kept for context.
int ByteLineEdit::PreviousBoundary(QTextBoundaryFinder::BoundaryType type, int position) const {
    if (position <= 0) return 0;
    const int end = std::min(int(text_.size()), position + kBoundaryContext);
    for (int span = kFirstSlice;; span *= 2) {
        const int begin = std::max(0, position - span);
        QTextBoundaryFinder finder(type, text_.constData() + begin, end - begin);
        finder.setPosition(position - begin);
        const qsizetype found = finder.toPreviousBoundary();
        // The finder reports the slice's own start, 0, as a boundary whatever the text is. It is
        // believed only when the slice starts where the text does; otherwise a longer slice is
        // tried.
        if (found > 0 || begin == 0) return begin + int(std::max<qsizetype>(found, 0));
    }
}

// Spaces, then a run of punctuation or of anything else, then spaces, as the toolkit's boxes
// step over words.
int ByteLineEdit::NextWordStart(int position) const {
    // In "one two-three  four" the stops from 0 are 4, 7, 8 and 15: the hyphen at 7 is a word of
    // its own, and the two spaces after "three" are crossed along with it.
    const int size = int(text_.size());
    while (position < size && IsSpace(text_.at(position))) ++position;
    if (position < size && IsWordSeparator(text_.at(position))) {
        while (position < size && IsWordSeparator(text_.at(position))) ++position;
    } else {
        while (position < size && !IsSpace(text_.at(position)) && !IsWordSeparator(text_.at(position))) ++position;
    }
    while (position < size && IsSpace(text_.at(position))) ++position;
    return position;
}

// Goes back over spaces first and then over one run, so it stops at the start of a word and not at
// its end. In "one two" it goes from 7 to 4, and from 4 to 0.
int ByteLineEdit::PreviousWordStart(int position) const {
    while (position > 0 && IsSpace(text_.at(position - 1))) --position;
    if (position > 0 && IsWordSeparator(text_.at(position - 1))) {
        while (position > 0 && IsWordSeparator(text_.at(position - 1))) --position;
    } else {
        while (position > 0 && !IsSpace(text_.at(position - 1)) && !IsWordSeparator(text_.at(position - 1))) --position;
    }
    return position;
}

QTextOption ByteLineEdit::SliceOption() const {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // Every slice reads in the direction of the whole text, which its first strong letter sets.
    option.setTextDirection(rightToLeft_ ? Qt::RightToLeft : Qt::LeftToRight);
    // Without this flag spaces at the end would not count in the natural width, and a caret after
    // them would be placed too far back.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    return option;
}

std::unique_ptr<QTextLayout> ByteLineEdit::LayOut(int start, int end) const {
    QString shown = text_.mid(start, end - start);
    QList<QTextLayout::FormatRange> formats;
    // What an input method is composing shows at the caret, in the formats it asks for.
    if (!preedit_.isEmpty() && cursor_ >= start && cursor_ <= end) {
        shown.insert(cursor_ - start, preedit_);
        for (QTextLayout::FormatRange range : preeditFormats_) {
            range.start += cursor_ - start;
            formats.append(range);
        }
    }
    auto layout = std::make_unique<QTextLayout>(DisplayedForm(shown), font());
    layout->setFormats(formats);
    layout->setTextOption(SliceOption());
    layout->setCacheEnabled(true);
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    return layout;
}

// Returns a layout from start that is at least width pixels wide or reaches the text's end, and
// sets count to the characters of text_ it covers, without those of a composition.
std::unique_ptr<QTextLayout> ByteLineEdit::LayOutFrom(int start, qreal width, int* count) const {
    const int size = int(text_.size());
    const qreal averageWidth = std::max(1, fontMetrics().averageCharWidth());
    // A guess at twice what should fill the width, plus 8: 600 pixels at an average of 6 give 208
    // characters. It is at least kFirstSlice, and narrow characters only cost another round.
    int wanted = std::max(kFirstSlice, int(std::min<qreal>(width / averageWidth * 2 + 8, size)));
    for (;;) {
        const int end = EndOfCharacter(text_, int(std::min<qint64>(size, qint64(start) + wanted)));
        std::unique_ptr<QTextLayout> layout = LayOut(start, end);
        if (end == size || layout->lineAt(0).naturalTextWidth() >= width) {
            *count = end - start;
            return layout;
        }
        wanted *= 2;
    }
}

// Makes a new layout each time, so it is for short slices. A composition at the caret is measured
// along with the text.
qreal ByteLineEdit::WidthBetween(int start, int end) const { return LayOut(start, end)->lineAt(0).naturalTextWidth(); }

// Works backwards from end: finds a start at least width pixels before it, or the text's start if
// that comes sooner, and reports the true distance in endAdvance.
int ByteLineEdit::StartBefore(int end, qreal width, qreal* endAdvance) const {
    const qreal averageWidth = std::max(1, fontMetrics().averageCharWidth());
    int wanted = std::max(kFirstSlice, int(std::min<qreal>(width / averageWidth * 2 + 8, end)));
    for (;;) {
        const int start = StartOfCharacter(text_, std::max(0, end - wanted));
        const qreal advance = WidthBetween(start, end);
        if (start == 0 || advance >= width) {
            *endAdvance = advance;
            return start;
        }
        wanted *= 2;
    }
}

// Must follow each change to shownStart_ or shownOffset_, or the layout no longer matches them.
// The hidden pixels are added to the width because they use up part of the slice before anything
// is visible.
void ByteLineEdit::LayOutShown() {
    shown_ = LayOutFrom(shownStart_, shownOffset_ + std::max(1, LineRect().width()), &shownCount_);
}

bool ByteLineEdit::ComposesInShown() const {
    // This has to be the same condition that LayOut uses to insert the composition; if they
    // differed, each index after the caret would be off by the composition's length.
    return !preedit_.isEmpty() && cursor_ >= shownStart_ && cursor_ <= shownStart_ + shownCount_;
}

// From a position in the text to an index in the layout. With a composition of 2 characters at
// caret 2 and a slice from 0, position 3 is at index 5, while position 2 stays at 2, before the
// composition.
int ByteLineEdit::SliceIndex(int position) const {
    const int index = position - shownStart_;
    return ComposesInShown() && position > cursor_ ? index + int(preedit_.size()) : index;
}

int ByteLineEdit::CaretSliceIndex() const { return cursor_ - shownStart_ + (ComposesInShown() ? preeditCursor_ : 0); }

// The way back from an index in the layout to the text. With the same 2 characters composed at
// caret 2, index 5 is position 3, and an index inside the composition gives the caret, as composed
// characters have no position in the text.
int ByteLineEdit::TextPosition(int index) const {
    if (!ComposesInShown() || index <= cursor_ - shownStart_) return shownStart_ + index;
    const int afterComposition = cursor_ - shownStart_ + int(preedit_.size());
    return index >= afterComposition ? shownStart_ + index - int(preedit_.size()) : cursor_;
}

qreal ByteLineEdit::CaretAdvance() const {
    // A caret outside the slice has no place in the layout. The infinities make ScrollToCaret's
    // comparisons treat it as beyond the near or the far edge.
    if (cursor_ < shownStart_) return -std::numeric_limits<qreal>::infinity();
    if (cursor_ > shownStart_ + shownCount_) return std::numeric_limits<qreal>::infinity();
    const QTextLine line = shown_->lineAt(0);
    const qreal x = line.cursorToX(CaretSliceIndex());
    return qRound(rightToLeft_ ? line.naturalTextWidth() - x : x);
}

qreal ByteLineEdit::ShownLeft() const {
    const QRect line = LineRect();
    if (!rightToLeft_) return line.x() - shownOffset_;
    // Read from the right: the slice's start sits shownOffset_ pixels beyond the right edge.
    return line.x() + line.width() - qRound(shown_->lineAt(0).naturalTextWidth()) + shownOffset_;
}

// Scrolls as the toolkit's line edit does: a text that fits starts at the edge it is read
// from; otherwise the caret is kept inside, and no room is left empty after the text's end.
// Positions are advances along the reading direction, from the start of the slice shown.
void ByteLineEdit::ScrollToCaret() {
    const qreal width = LineRect().width();
    const int size = int(text_.size());

    int count = 0;
    std::unique_ptr<QTextLayout> fromStart = LayOutFrom(0, width, &count);
    // One pixel is kept for the caret after the last character: in 196 pixels a text of 195 fits
    // and one of 196 scrolls.
    if (count == size && qRound(fromStart->lineAt(0).naturalTextWidth()) + 1 <= width) {
        shownStart_ = 0;
        // Moves a text read from the right two pixels in from the right edge, see ShownLeft.
        shownOffset_ = rightToLeft_ ? -2 : 0;
        shown_ = std::move(fromStart);
        shownCount_ = count;
        return;
    }
    // Puts the advance of `end`, plus `pastEnd` pixels, at the far edge, from the first
    // character partly shown so that the slice stays short and its advances whole pixels.
    const auto alignEndAt = [&](int end, qreal pastEnd) {
        qreal endAdvance = 0;
        shownStart_ = StartBefore(end, width, &endAdvance);
        // In 196 pixels, an end at 300 with 1 pixel past it gives an offset of 105, so the end is
        // drawn at 195, the last visible pixel.
        shownOffset_ = qRound(endAdvance) + pastEnd - width;
        LayOutShown();
        // The character under the offset becomes the new first one. With characters 10 pixels
        // wide, an offset of 105 hides 10 of them; the end is then at 200 and the offset drops to
        // 5, with the same pixels on screen.
        const int hidden = rightToLeft_ ? 0 : shown_->lineAt(0).xToCursor(shownOffset_, QTextLine::CursorOnCharacter);
        if (hidden > 0) {
            shownStart_ += hidden;
            shownOffset_ = qRound(WidthBetween(shownStart_, end)) + pastEnd - width;
            LayOutShown();
        }
    };
    const auto startAtCaret = [&] {
        // The caret sits exactly at the near edge, which is what happens when it moves back out of
        // the part shown.
        shownStart_ = cursor_;
        shownOffset_ = 0;
        LayOutShown();
    };
    // A text that now ends before the part shown is shown up to its end.
    if (shownStart_ >= size) return alignEndAt(size, 2);
    if (cursor_ < shownStart_) return startAtCaret();
    LayOutShown();
    // The caret's distance from the near edge as it is on screen now. Between 0 and the width it
    // is visible, and the scrolling can stay as it is.
    const qreal caretAdvance = CaretAdvance() - shownOffset_;
    if (caretAdvance >= width) return alignEndAt(cursor_, 1);
    if (caretAdvance < 0) return startAtCaret();
    const qreal usedWidth = qRound(shown_->lineAt(0).naturalTextWidth()) + 1;
    // After a deletion the text can end short of the far edge: 150 pixels used of 196 with no
    // offset would leave 46 empty, so the end is pulled up to the edge again.
    if (shownStart_ + shownCount_ == size && usedWidth - shownOffset_ < width) alignEndAt(size, 2);
}

// Answers in the widget's coordinates and only for characters in the slice laid out; others give a
// null rectangle. In right-to-left text the far side has the smaller x, hence the minimum, and the
// width is at least one pixel.
QRect ByteLineEdit::CharacterRect(int position) const {
    if (position < shownStart_ || position >= shownStart_ + shownCount_) return {};
    const QTextLine line = shown_->lineAt(0);
    const qreal from = line.cursorToX(SliceIndex(position));
    const qreal to = line.cursorToX(SliceIndex(position + 1));
    const QRect lineRect = LineRect();
    return QRect(qRound(ShownLeft() + std::min(from, to)), lineRect.y(), std::max(1, qRound(std::abs(to - from))),
                 lineRect.height());
}

int ByteLineEdit::PositionAtPoint(QPoint point) const { return PositionAt(point.x()); }

// Turns a pixel into a position in the whole text. Beyond an edge with more text behind it, the
// answer lies past that end of the slice or at it, so a drag held outside the box makes MoveCursor
// scroll further with each mouse move.
int ByteLineEdit::PositionAt(int x) const {
    const QRect line = LineRect();
    const bool pastFarEdge = rightToLeft_ ? x < line.left() : x > line.right();
    const bool beforeNearEdge = rightToLeft_ ? x > line.right() : x < line.left();
    if (pastFarEdge && shownStart_ + shownCount_ < text_.size())
        return NextBoundary(QTextBoundaryFinder::Grapheme, shownStart_ + shownCount_ - 1);
    if (beforeNearEdge && shownStart_ > 0) return PreviousBoundary(QTextBoundaryFinder::Grapheme, shownStart_);
    return TextPosition(shown_->lineAt(0).xToCursor(x - ShownLeft()));
}

void ByteLineEdit::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    InitStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // The slice is usually wider than the box and can start to the left of it; the clip keeps it
    // off the frame.
    painter.setClipRect(contents);

    const QPointF topLeft(ShownLeft(), LineRect().y());
    const QPalette colours = palette();
    painter.setPen(colours.text().color());
    QList<QTextLayout::FormatRange> selections;
    if (hasSelectedText()) {
        // Only the part of the selection inside the slice can be drawn, and the layout counts from
        // the slice's start. A selection wholly outside leaves start at or after end and adds
        // nothing.
        const int start = std::max(selectionStart(), shownStart_);
        const int end = std::min(selectionStart() + selectionLength(), shownStart_ + shownCount_);
        if (start < end) {
            QTextLayout::FormatRange range;
            range.start = SliceIndex(start);
            range.length = SliceIndex(end) - range.start;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections.append(range);
        }
    }
    shown_->draw(&painter, topLeft, selections, contents);
    // While something is dragged over the box, the caret marks where it would land, even without
    // the focus and whatever the blinking says.
    const int caret = dropAt_ >= 0 ? dropAt_ : cursor_;
    const bool caretShown =
        dropAt_ >= 0 || (hasFocus() && caretOn_ && !readOnly_ && (preedit_.isEmpty() || preeditCaretShown_));
    if (caretShown && caret >= shownStart_ && caret <= shownStart_ + shownCount_)
        shown_->drawCursor(&painter, topLeft, dropAt_ >= 0 ? SliceIndex(dropAt_) : CaretSliceIndex(),
                           style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this));
}

// A new width can let a scrolled text fit or leave the caret outside, so the slice is chosen
// again.
void ByteLineEdit::resizeEvent(QResizeEvent*) { ScrollToCaret(); }

void ByteLineEdit::changeEvent(QEvent* event) {
    // These change the size of the characters or of the room for them, so the layout held in
    // shown_ is out of date; colours and the enabled state only need a repaint.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::LayoutDirectionChange) {
        ScrollToCaret();
        update();
    } else if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange) {
        update();
    }
    QWidget::changeEvent(event);
}

// The keys the box handles itself, taken before the window's shortcuts see them.
bool ByteLineEdit::IsEditingShortcut(QKeyEvent* event) {
    static constexpr QKeySequence::StandardKey kAlways[] = {
        QKeySequence::Copy,
        QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord,
        QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine,
        QKeySequence::MoveToStartOfBlock,
        QKeySequence::MoveToEndOfBlock,
        QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument,
        QKeySequence::SelectNextWord,
        QKeySequence::SelectPreviousWord,
        QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,
        QKeySequence::SelectStartOfBlock,
        QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument,
        QKeySequence::SelectAll,
    };
    // These are taken even by a read-only box, as none of them changes the text.
    for (const QKeySequence::StandardKey key : kAlways)
        if (event->matches(key)) return true;
    return false;
}

bool ByteLineEdit::event(QEvent* event) {
    // Qt sends this before it looks for a matching shortcut. Accepting it makes the key arrive as
    // an ordinary key press; leaving it lets the window's shortcut act. So undo, cut and paste are
    // claimed only while the box can be edited, and are otherwise left to the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool editing = key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut) ||
                             key->matches(QKeySequence::Redo) || key->matches(QKeySequence::Undo) ||
                             key->matches(QKeySequence::DeleteCompleteLine);
        const bool plain =
            modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier || modifiers == Qt::KeypadModifier;
        // These keys are claimed without Ctrl or Alt only while the box can be edited. Keys below
        // Key_Escape are the ones that stand for characters, and they are claimed in either state.
        const bool plainEditingKey = key->key() == Qt::Key_Delete || key->key() == Qt::Key_Home ||
                                     key->key() == Qt::Key_End || key->key() == Qt::Key_Backspace ||
                                     key->key() == Qt::Key_Left || key->key() == Qt::Key_Right;
        if (IsEditingShortcut(key) || (editing && !readOnly_) ||
            (plain && (key->key() < Qt::Key_Escape || (!readOnly_ && plainEditingKey)))) {
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Handles the keys that move the caret and change no text, read-only or not, and returns false for
// any other key so that keyPressEvent goes on to HandleEditingKey.
bool ByteLineEdit::HandleMovingKey(QKeyEvent* event) {
    const int size = int(text_.size());
    // The arrows move to the right or the left on screen: on through a text read from the
    // right means back through a text read from the left.
    struct Move {
        QKeySequence::StandardKey key;
        bool select;
        bool byWord;
        bool onward;
    };
    static constexpr Move kMoves[] = {
        {QKeySequence::MoveToNextChar, false, false, true}, {QKeySequence::MoveToPreviousChar, false, false, false},
        {QKeySequence::SelectNextChar, true, false, true},  {QKeySequence::SelectPreviousChar, true, false, false},
        {QKeySequence::MoveToNextWord, false, true, true},  {QKeySequence::MoveToPreviousWord, false, true, false},
        {QKeySequence::SelectNextWord, true, true, true},   {QKeySequence::SelectPreviousWord, true, true, false},
    };
    for (const Move& move : kMoves) {
        if (!event->matches(move.key)) continue;
        // In a right-to-left text the right arrow, which is "onward" in the table, gives true !=
        // true and so goes back through the text.
        const bool forward = move.onward != rightToLeft_;
        int to = 0;
        if (move.byWord) to = forward ? NextWordStart(cursor_) : PreviousWordStart(cursor_);
        else if (forward) to = NextBoundary(QTextBoundaryFinder::Grapheme, cursor_);
        else to = PreviousBoundary(QTextBoundaryFinder::Grapheme, cursor_);
        // The move starts from the caret and not from the selection's edge: from 9, two Shift+Left
        // bring the caret to 7, and a plain Right then goes to 8 with nothing selected.
        MoveCursor(to, move.select);
        if (move.select) SelectionMoved();
        return true;
    }
    static constexpr QKeySequence::StandardKey kToStart[] = {
        QKeySequence::MoveToStartOfLine, QKeySequence::MoveToStartOfBlock, QKeySequence::MoveToStartOfDocument};
    static constexpr QKeySequence::StandardKey kSelectToStart[] = {
        QKeySequence::SelectStartOfLine, QKeySequence::SelectStartOfBlock, QKeySequence::SelectStartOfDocument};
    static constexpr QKeySequence::StandardKey kToEnd[] = {
        QKeySequence::MoveToEndOfLine, QKeySequence::MoveToEndOfBlock, QKeySequence::MoveToEndOfDocument};
    static constexpr QKeySequence::StandardKey kSelectToEnd[] = {
        QKeySequence::SelectEndOfLine, QKeySequence::SelectEndOfBlock, QKeySequence::SelectEndOfDocument};
    const auto matchesAny = [event](const auto& keys) {
        return std::any_of(std::begin(keys), std::end(keys), [event](auto key) { return event->matches(key); });
    };
    const bool select = matchesAny(kSelectToStart) || matchesAny(kSelectToEnd);
    if (matchesAny(kToStart) || matchesAny(kSelectToStart)) {
        MoveCursor(0, select);
    } else if (matchesAny(kToEnd) || matchesAny(kSelectToEnd)) {
        MoveCursor(size, select);
    } else {
        return false;
    }
    if (select) SelectionMoved();
    return true;
}

// Returns true for each key it knows, even when a read-only box does nothing with it, so that the
// key is not also treated as typing. The functions called check the read-only state themselves.
bool ByteLineEdit::HandleEditingKey(QKeyEvent* event) {
    // Removes the selection if there is one; otherwise it selects from the caret to the given
    // position and removes that. The same code serves both directions, because the position may
    // lie on either side. At the text's edge the two are equal and nothing happens.
    const auto removeThenEdit = [this](int from) {
        if (readOnly_) return;
        if (!hasSelectedText()) {
            anchor_ = cursor_;
            cursor_ = from;
        }
        if (ReplaceSelection(QString(), EditKind::kOther)) Edited();
    };
    if (event->matches(QKeySequence::Undo)) undo();
    else if (event->matches(QKeySequence::Redo)) redo();
    else if (event->matches(QKeySequence::SelectAll)) selectAll();
    else if (event->matches(QKeySequence::Copy)) copy();
    else if (event->matches(QKeySequence::Cut)) cut();
    else if (event->matches(QKeySequence::Paste)) paste();
    else if (event->matches(QKeySequence::DeleteEndOfWord)) removeThenEdit(NextWordStart(cursor_));
    else if (event->matches(QKeySequence::DeleteStartOfWord)) removeThenEdit(PreviousWordStart(cursor_));
    else if (event->matches(QKeySequence::DeleteEndOfLine)) removeThenEdit(int(text_.size()));
    else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        // Checked here because the selection is changed below before ReplaceSelection could say
        // no.
        if (readOnly_) return true;
        anchor_ = 0;
        cursor_ = int(text_.size());
        if (ReplaceSelection(QString(), EditKind::kOther)) Edited();
    } else if (event->matches(QKeySequence::Delete)) {
        removeThenEdit(NextBoundary(QTextBoundaryFinder::Grapheme, cursor_));
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        // Backspace takes one character back, a surrogate pair at once, but not its marks.
        int from = cursor_ - 1;
        // A character of two UTF-16 units must go as a whole, or half of it would be left in the
        // text. At the start of the text from is -1 and is raised to 0 below.
        if (from > 0 && text_.at(from).isLowSurrogate() && text_.at(from - 1).isHighSurrogate()) --from;
        removeThenEdit(std::max(0, from));
    } else {
        return false;
    }
    return true;
}

// Order matters: Enter first, then moving, then editing, and only what is left can be typed text.
// An event ignored here goes on to the parent.
void ByteLineEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnPressed();
        emit editingFinished();
        // The dialog's default button takes the key.
        event->ignore();
        return;
    }
    if (HandleMovingKey(event) || HandleEditingKey(event)) {
        event->accept();
        return;
    }
    // Ctrl and Alt together count as typing, since AltGr can arrive that way on some keyboards and
    // gives ordinary characters. Either one alone is a command.
    const Qt::KeyboardModifiers chord = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool typesText = chord == Qt::NoModifier || chord == (Qt::ControlModifier | Qt::AltModifier);
    const QString typed = event->text();
    // Keys such as Escape carry a control character as their text; the test for a printable one
    // keeps it out.
    if (typesText && !typed.isEmpty() && typed.at(0).isPrint() && !readOnly_) {
        if (ReplaceSelection(typed, EditKind::kTyping)) Edited();
        event->accept();
        return;
    }
    event->ignore();
}

// Handles a commit first and then the new composition. The composition is kept outside text_ and
// only drawn by LayOut, so it is neither undone nor reported as a change until it is committed.
void ByteLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (readOnly_) {
        event->ignore();
        return;
    }
    if (event->replacementLength() > 0) {
        // The replaced range is given relative to the caret: start -2 and length 2 at caret 5
        // select 3 to 5. The commit, or nothing, then takes its place.
        anchor_ = std::clamp(cursor_ + event->replacementStart(), 0, int(text_.size()));
        cursor_ = std::clamp(anchor_ + event->replacementLength(), 0, int(text_.size()));
    }
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        // Counted as typing, so several commits in a row can be undone together like typed
        // letters.
        if (ReplaceSelection(event->commitString(), EditKind::kTyping)) Edited();
    }
    // Set only now, as the commit above must go in before the next composition begins.
    // ScrollToCaret runs again below because Edited still laid out the old one.
    preedit_ = event->preeditString();
    // Without a Cursor attribute, the caret is shown after the composition's last character.
    preeditCursor_ = int(preedit_.size());
    preeditCaretShown_ = true;
    preeditFormats_.clear();
    for (const QInputMethodEvent::Attribute& attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            preeditCursor_ = std::clamp(attribute.start, 0, int(preedit_.size()));
            // A length of 0 is how an input method asks for no visible caret.
            preeditCaretShown_ = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(attribute.value).toCharFormat();
            if (format.isValid()) preeditFormats_.append({attribute.start, attribute.length, format});
        }
    }
    ScrollToCaret();
    update();
    event->accept();
}

QVariant ByteLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    // Input methods get a window of the text and not all of it. At caret 1000 it runs from 744 to
    // 1256, and the caret is reported as 256 within it.
    const int surroundingStart = std::max(0, cursor_ - kSurroundingText);
    switch (query) {
    case Qt::ImEnabled: return !readOnly_;
    case Qt::ImCursorRectangle: {
        const QRect line = LineRect();
        const bool shown = cursor_ >= shownStart_ && cursor_ <= shownStart_ + shownCount_;
        // With the caret outside the slice there is no layout to ask, so the line's left edge
        // stands in for it.
        const qreal x = shown ? ShownLeft() + shown_->lineAt(0).cursorToX(CaretSliceIndex()) : line.x();
        return QRect(qRound(x), line.y(), 1, line.height());
    }
    case Qt::ImFont: return font();
    case Qt::ImCursorPosition: return cursor_ - surroundingStart;
    // A far anchor is held inside the window, as its real distance would point outside the text
    // that is handed over.
    case Qt::ImAnchorPosition: return std::clamp(anchor_ - surroundingStart, 0, 2 * kSurroundingText);
    case Qt::ImSurroundingText: return text_.mid(surroundingStart, 2 * kSurroundingText);
    case Qt::ImCurrentSelection: return selectedText();
    case Qt::ImMaximumTextLength: return maxLength_;
    default: return QWidget::inputMethodQuery(query);
    }
}

void ByteLineEdit::mousePressEvent(QMouseEvent* event) {
    const int x = int(event->position().x());
    if (event->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!readOnly_ && clipboard->supportsSelection()) {
            // Moving the caret drops the selection first, so the text goes in at the click and
            // replaces nothing.
            MoveCursor(PositionAt(x), false);
            if (ReplaceSelection(clipboard->text(QClipboard::Selection), EditKind::kOther)) Edited();
        }
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // A click ends a composition with its text, before the caret moves.
    if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
    // A third press counts if it comes while the timer begun by the double click still runs and
    // lies close to where that click was.
    const bool tripleClick =
        tripleClick_.isActive() &&
        (event->position().toPoint() - tripleClickAt_).manhattanLength() < QApplication::startDragDistance();
    if (tripleClick) {
        selectAll();
        SelectionMoved();
        tripleClick_.stop();
        return;
    }
    // Shift keeps the anchor and stretches the selection to the click. From here until the button
    // is released, moving the mouse does the same.
    MoveCursor(PositionAt(x), event->modifiers() & Qt::ShiftModifier);
    selecting_ = true;
}

void ByteLineEdit::mouseMoveEvent(QMouseEvent* event) {
    // Only a drag that began with a press in this box selects; the press after a double or triple
    // click does not set selecting_.
    if (!selecting_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
    MoveCursor(PositionAt(int(event->position().x())), true);
}

void ByteLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && selecting_) {
        selecting_ = false;
        // Published once at the end of the drag, not at each step of it.
        SelectionMoved();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ByteLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    const int at = PositionAt(int(event->position().x()));
    // Looks back from one past the click, so that a click on a word's first letter finds that
    // word: in "one two", 4 gives 5 and goes back to 4, whereas starting from 4 itself would find
    // "one". The spaces that NextWordStart crosses are then trimmed, but not back past the click.
    const int start = PreviousWordStart(std::min(at + 1, int(text_.size())));
    int end = NextWordStart(start);
    while (end > at && IsSpace(text_.at(end - 1))) --end;
    anchor_ = start;
    MoveCursor(end, true);
    SelectionMoved();
    selecting_ = false;
    // Starts the time within which another press here selects everything, see mousePressEvent.
    tripleClickAt_ = event->position().toPoint();
    tripleClick_.start(QApplication::doubleClickInterval(), this);
}

void ByteLineEdit::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Arriving by key selects the text so that typing replaces it. A click does not, as the press
    // itself places the caret, and a selection already there is kept.
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        selectAll();
    RestartBlink();
    update();
    QWidget::focusInEvent(event);
}

void ByteLineEdit::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    // Switching windows or opening a menu keeps the selection; the context menu's Cut, Copy and
    // Delete need it.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) deselect();
    typingMerges_ = false;
    blink_.stop();
    caretOn_ = false;
    update();
    // A popup takes the focus only for a while, so editing does not count as finished.
    if (reason != Qt::PopupFocusReason) emit editingFinished();
    QWidget::focusOutEvent(event);
}

// The caller shows the menu, which deletes itself when it closes. What is enabled is decided now,
// from the state at the time of opening, so a menu must be made afresh each time.
QMenu* ByteLineEdit::NewContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const bool editable = !readOnly_;
    menu->addAction(WithShortcut(tr("&Undo"), QKeySequence::Undo), this, &ByteLineEdit::undo)
        ->setEnabled(editable && isUndoAvailable());
    menu->addAction(WithShortcut(tr("&Redo"), QKeySequence::Redo), this, &ByteLineEdit::redo)
        ->setEnabled(editable && isRedoAvailable());
    menu->addSeparator();
    menu->addAction(WithShortcut(tr("Cu&t"), QKeySequence::Cut), this, &ByteLineEdit::cut)
        ->setEnabled(editable && hasSelectedText());
    menu->addAction(WithShortcut(tr("&Copy"), QKeySequence::Copy), this, &ByteLineEdit::copy)
        ->setEnabled(hasSelectedText());
    menu->addAction(WithShortcut(tr("&Paste"), QKeySequence::Paste), this, &ByteLineEdit::paste)
        ->setEnabled(editable && !QGuiApplication::clipboard()->text().isEmpty());
    menu->addAction(tr("Delete"), this,
                    [this] {
                        if (ReplaceSelection(QString(), EditKind::kOther)) Edited();
                    })
        ->setEnabled(editable && hasSelectedText());
    menu->addSeparator();
    // Not offered for an empty text or when all of it is selected already.
    menu->addAction(WithShortcut(tr("Select All"), QKeySequence::SelectAll), this, &ByteLineEdit::selectAll)
        ->setEnabled(!text_.isEmpty() && selectionLength() < text_.size());
    return menu;
}

// popup returns at once, so the menu must outlive this call; it is not a local object for that
// reason.
void ByteLineEdit::contextMenuEvent(QContextMenuEvent* event) { NewContextMenu()->popup(event->globalPos()); }

void ByteLineEdit::dragEnterEvent(QDragEnterEvent* event) {
    // Files dropped here go on to the window, which opens them.
    if (!readOnly_ && event->mimeData()->hasText() && !event->mimeData()->hasUrls()) event->acceptProposedAction();
    else event->ignore();
}

void ByteLineEdit::dragMoveEvent(QDragMoveEvent* event) {
    // paintEvent draws the caret at this place while it is 0 or more. The real caret and the
    // selection stay untouched until the drop.
    dropAt_ = PositionAt(int(event->position().x()));
    update();
    event->acceptProposedAction();
}

void ByteLineEdit::dragLeaveEvent(QDragLeaveEvent*) {
    // Minus one ends the drop mark and gives the caret its own place back.
    dropAt_ = -1;
    update();
}

void ByteLineEdit::dropEvent(QDropEvent* event) {
    // Worked out before MoveCursor, which may scroll and so change what lies under the pointer.
    // That move also drops the selection, so the dropped text is added and replaces nothing.
    const int at = PositionAt(int(event->position().x()));
    dropAt_ = -1;
    MoveCursor(at, false);
    // A refused drop is not taken, so that the program it came from keeps the text it moved.
    if (!ReplaceSelection(event->mimeData()->text(), EditKind::kOther)) return event->ignore();
    Edited();
    event->acceptProposedAction();
}

void ByteLineEdit::timerEvent(QTimerEvent* event) {
    // Each tick turns the caret on or off. The triple click's timer is stopped at its first tick,
    // so it runs only once.
    if (event->timerId() == blink_.timerId()) {
        caretOn_ = !caretOn_;
        update();
    } else if (event->timerId() == tripleClick_.timerId()) {
        tripleClick_.stop();
    } else {
        QWidget::timerEvent(event);
    }
}

// Called after each move and edit, so the caret is visible at its new place at once and its
// blinking starts over. Without the focus, or when read-only, there is no caret and no timer.
void ByteLineEdit::RestartBlink() {
    if (!hasFocus() || readOnly_) {
        blink_.stop();
        caretOn_ = false;
        return;
    }
    caretOn_ = true;
    // The flash time covers one full cycle, so half of it is the time between changes: 1000 ms
    // gives 500 on and 500 off. At 0 or less the timer stays off and the caret is shown steadily.
    const int period = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (period > 0) blink_.start(period, this);
    else blink_.stop();
}

}  // namespace widgets
