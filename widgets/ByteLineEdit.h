// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A single-line edit box for byte texts of any length. It lays out only the part of its text
// that is on screen, so that setting, showing and editing a text of a megabyte costs about as
// much as a short one; a line edit that shapes its whole text stalls for a fifth of a second
// on each. It keeps the line edit's keys, mouse, clipboard, undo and scrolling, and refuses
// input the code page in use cannot hold, as the other byte boxes do.
#include <QBasicTimer>
#include <QString>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "ByteTextInput.h"

class QMenu;
class QStyleOptionFrame;

namespace widgets {

class ByteLineEdit final : public QWidget {
    Q_OBJECT
public:
    ByteLineEdit(QWidget* parent, CharacterRefused refused);
    ~ByteLineEdit() override;

    // The text; setting it puts the caret at its end, clears the selection and the undo
    // history, and emits textChanged when it differs.
    QString text() const { return text_; }
    void setText(const QString& text);
    void clear() { setText(QString()); }

    // Replaces the selection with `text` as typing would, undoably (and refused the same way).
    void insert(const QString& text);

    int cursorPosition() const { return cursor_; }
    // Moves the caret to the start or the end, extending the selection when `mark` is set.
    void home(bool mark) { MoveCursor(0, mark); }
    void end(bool mark) { MoveCursor(int(text_.size()), mark); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return anchor_ != cursor_; }
    QString selectedText() const;
    int selectionStart() const;
    int selectionLength() const;
    void setSelection(int start, int length);
    void selectAll();
    void deselect();

    bool isReadOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly);
    bool hasFrame() const { return frame_; }
    void setFrame(bool frame);
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);

    bool isUndoAvailable() const { return !undoSteps_.empty(); }
    bool isRedoAvailable() const { return !redoSteps_.empty(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The first character shown at the near edge (partly, when the box is scrolled by pixels).
    int FirstShownCharacter() const { return shownStart_; }
    // Where the character at `position` is drawn (null when it is not on screen), and the
    // position nearest `point`: for screen readers.
    QRect CharacterRect(int position) const;
    int PositionAtPoint(QPoint point) const;

signals:
    void textChanged(const QString& text);
    void textEdited(const QString& text);
    void returnPressed();
    void editingFinished();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // One edit: at `position`, `removed` gave way to `inserted`; the caret and anchor before it.
    struct Step {
        int position;
        QString removed;
        QString inserted;
        int cursorBefore;
        int anchorBefore;
        bool typing;
    };
    enum class EditKind { kTyping, kOther };

    void InitStyleOption(QStyleOptionFrame* option) const;
    QRect LineRect() const;

    // Replaces the selection by `inserted` and records the step; false when refused or read only.
    bool ReplaceSelection(QString inserted, EditKind kind);
    void Apply(const Step& step, bool forward);
    void Edited();
    // Screen readers hear of each change of the text and of each move of the caret.
    void TellScreenReaders(int position, const QString& removed, const QString& inserted);
    void TellScreenReadersOfTheCaret();
    void MoveCursor(int position, bool select);
    void SelectionMoved();

    // Boundaries of `type` after or before `position`, found in a slice of the text that grows
    // until the boundary is certain, so that no key reads the whole text unless it must.
    int NextBoundary(QTextBoundaryFinder::BoundaryType type, int position) const;
    int PreviousBoundary(QTextBoundaryFinder::BoundaryType type, int position) const;
    int NextWordStart(int position) const;
    int PreviousWordStart(int position) const;

    // Slices of the text laid out on one line: from `start` to `end`; from `start` until they
    // cover `width` pixels or the text ends; the part shown.
    QTextOption SliceOption() const;
    std::unique_ptr<QTextLayout> LayOut(int start, int end) const;
    std::unique_ptr<QTextLayout> LayOutFrom(int start, qreal width, int* count) const;
    void LayOutShown();
    // The width of the text from `start` to `end`, laid out on its own.
    qreal WidthBetween(int start, int end) const;
    // The start of a slice ending at `end` at least `width` wide, and the width up to `end`.
    int StartBefore(int end, qreal width, qreal* endAdvance) const;
    void ScrollToCaret();
    // Indexes in the shown slice, which holds what an input method is composing at the caret:
    // whether it does, where a text position falls, where the caret is, and back.
    bool ComposesInShown() const;
    int SliceIndex(int position) const;
    int CaretSliceIndex() const;
    int TextPosition(int index) const;
    // How far the caret lies from the shown slice's start, along the reading direction.
    qreal CaretAdvance() const;
    // Where the shown slice's layout starts on the widget, whichever way the text reads.
    qreal ShownLeft() const;
    int PositionAt(int x) const;

    bool HandleEditingKey(QKeyEvent* event);
    bool HandleMovingKey(QKeyEvent* event);
    static bool IsEditingShortcut(QKeyEvent* event);
    void RestartBlink();
    QMenu* NewContextMenu();

    QString text_;
    int cursor_ = 0;
    int anchor_ = 0;
    bool readOnly_ = false;
    bool frame_ = true;
    bool rightToLeft_ = false;
    int maxLength_ = 32767;
    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    bool typingMerges_ = false;
    CharacterRefused refused_;
    // What an input method is composing, not yet part of the text: its caret and formats.
    QString preedit_;
    int preeditCursor_ = 0;
    bool preeditCaretShown_ = true;
    QList<QTextLayout::FormatRange> preeditFormats_;

    // What is on screen: the text from shownStart_ laid out, drawn shownOffset_ pixels to the
    // left of the line's start.
    int shownStart_ = 0;
    int shownCount_ = 0;
    qreal shownOffset_ = 0;
    std::unique_ptr<QTextLayout> shown_;

    QBasicTimer blink_;
    bool caretOn_ = false;
    QBasicTimer tripleClick_;
    QPoint tripleClickAt_;
    int dropAt_ = -1;
    bool selecting_ = false;
};

}  // namespace widgets
