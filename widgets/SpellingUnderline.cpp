// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpellingUnderline.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>

#include "ByteText.h"

namespace {

// Marks the extra selections that are ours, so that those of others are kept.
constexpr int kSpellingProperty = QTextFormat::UserProperty + 17;
// Words reaching past the visible part are checked whole.
constexpr int kWordMargin = 64;

}  // namespace

// Every trigger runs through the one single-shot timer, which the last line also starts, so that
// the text the box already holds gets its first check. As a child of the box, this object is
// destroyed with it.
SpellingUnderline::SpellingUnderline(QPlainTextEdit* box, SpellingService spelling)
    : QObject(box), box_(box), viewport_(box->viewport()), spelling_(std::move(spelling)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kDelayMs);
    connect(&timer_, &QTimer::timeout, this, &SpellingUnderline::UpdateNow);
    // Starting a running timer begins its delay anew, so a burst of typing or scrolling costs one
    // check, kDelayMs after its last event.
    const auto later = [this] { timer_.start(); };
    connect(box_, &QPlainTextEdit::textChanged, this, later);
    connect(box_->verticalScrollBar(), &QScrollBar::valueChanged, this, later);
    connect(box_->horizontalScrollBar(), &QScrollBar::valueChanged, this, later);
    viewport_->installEventFilter(this);
    timer_.start();
}

SpellingUnderline::~SpellingUnderline() = default;

void SpellingUnderline::Clear() {
    // The box has one list of extra selections for everyone who marks text in it, so it is sorted
    // by our property and not simply emptied.
    QList<QTextEdit::ExtraSelection> kept;
    for (const QTextEdit::ExtraSelection& each : box_->extraSelections())
        if (!each.format.hasProperty(kSpellingProperty)) kept.push_back(each);
    box_->setExtraSelections(kept);
    underlined_.clear();
}

void SpellingUnderline::UpdateNow() {
    // This check replaces the one waiting. MenuAt takes a running timer to mean that underlined_
    // is out of date.
    timer_.stop();
    Clear();
    const QRect shown = box_->viewport()->rect();
    // With the first visible character at 500 the check begins at 436; with it at 30, at 0.
    const int first = std::max(0, box_->cursorForPosition(shown.topLeft()).position() - kWordMargin);
    const int last = box_->cursorForPosition(shown.bottomRight()).position() + kWordMargin;
    QTextCursor range(box_->document());
    range.setPosition(first);
    // The cursor goes to the end of the text first because `last` may lie beyond it, where
    // setPosition would refuse to go. In a text of 100 characters with `last` at 130, the range
    // ends at 100 and counts as not cut.
    range.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const bool cutAtEnd = range.position() > last;
    if (cutAtEnd) range.setPosition(last, QTextCursor::KeepAnchor);
    // A paragraph separator stands for the line break between blocks, one character as the text has.
    QString text = range.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const std::optional<std::string> bytes = widgets::TextToBytes(text);
    // Clear has already run, so without bytes to check the box is left with no underlines of ours.
    if (!bytes) return;
    QList<QTextEdit::ExtraSelection> selections = box_->extraSelections();
    for (const auto& [wordBegin, wordSize] : spelling_.misspelt(*bytes)) {
        // The service counts bytes from the start of the part checked, and they are added as
        // characters: with `first` at 436, a word at byte 10 begins at position 446. This rests on
        // one byte for each character.
        const int begin = first + static_cast<int>(wordBegin);
        const int size = static_cast<int>(wordSize);
        // A word cut by the edge of the part checked is left for when it is shown whole.
        if ((wordBegin == 0 && first > 0) || (cutAtEnd && wordBegin + wordSize == bytes->size())) continue;
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(box_->document());
        selection.cursor.setPosition(begin);
        selection.cursor.setPosition(begin + size, QTextCursor::KeepAnchor);
        selection.format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        selection.format.setUnderlineColor(Qt::red);
        selection.format.setProperty(kSpellingProperty, true);
        selections.push_back(selection);
        underlined_.emplace_back(begin, size);
    }
    box_->setExtraSelections(selections);
}

// Both ends count: a word at 10 of length 4 is found from 10 to 14, so a pointer just behind its
// last letter still hits it.
std::pair<int, int> SpellingUnderline::WordAt(int position) const {
    for (const auto& word : underlined_)
        if (position >= word.first && position <= word.first + word.second) return word;
    return {-1, 0};
}

// Inserting over the selection swaps the word in one undo step. The change emits textChanged,
// which schedules the next check.
void SpellingUnderline::Replace(std::pair<int, int> word, const QString& text) {
    QTextCursor cursor(box_->document());
    cursor.setPosition(word.first);
    cursor.setPosition(word.first + word.second, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    box_->setTextCursor(cursor);
}

QMenu* SpellingUnderline::MenuAt(const QPoint& at) {
    // A waiting check means that the text or the view has changed since the words were noted, so
    // it is done now, before their positions are used.
    if (timer_.isActive()) UpdateNow();
    QMenu* menu = box_->createStandardContextMenu(at);
    const std::pair<int, int> word = WordAt(box_->cursorForPosition(at).position());
    if (word.first < 0) return menu;
    QTextCursor cursor(box_->document());
    cursor.setPosition(word.first);
    cursor.setPosition(word.first + word.second, QTextCursor::KeepAnchor);
    const std::optional<std::string> bytes = widgets::TextToBytes(cursor.selectedText());
    if (!bytes) return menu;
    // Our items are inserted before the first standard one, so they appear in the order they are
    // added here. With no standard items `before` is null, and inserting then appends.
    QAction* before = menu->actions().isEmpty() ? nullptr : menu->actions().front();
    std::vector<std::string> suggestions = spelling_.suggest(*bytes);
    if (suggestions.size() > static_cast<std::size_t>(kShownSuggestions)) suggestions.resize(kShownSuggestions);
    if (suggestions.empty()) {
        QAction* none = new QAction(tr("(No Suggestions)"), menu);
        none->setEnabled(false);
        menu->insertAction(before, none);
    }
    for (const std::string& suggestion : suggestions) {
        const QString shown = widgets::BytesToText(suggestion);
        QAction* use = new QAction(shown, menu);
        // The word and its replacement are captured by value, since the action fires after this
        // method has returned.
        connect(use, &QAction::triggered, this, [this, word, shown] { Replace(word, shown); });
        menu->insertAction(before, use);
    }
    QAction* add = new QAction(tr("&Add to Dictionary"), menu);
    const std::string added = *bytes;
    connect(add, &QAction::triggered, this, [this, added] {
        spelling_.addWord(added);
        UpdateNow();
    });
    menu->insertAction(before, add);
    menu->insertSeparator(before);
    return menu;
}

// Resizing only schedules a check and lets the event through, while a context menu event is
// consumed, or the box would open its own menu as well.
bool SpellingUnderline::eventFilter(QObject* watched, QEvent* event) {
    if (watched != viewport_) return false;
    if (event->type() == QEvent::Resize) timer_.start();
    if (event->type() != QEvent::ContextMenu) return false;
    const auto* asked = static_cast<QContextMenuEvent*>(event);
    QMenu* menu = MenuAt(asked->pos());
    // popup returns while the menu is still open, so the menu has to delete itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(asked->globalPos());
    return true;
}
