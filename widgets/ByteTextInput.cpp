// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteTextInput.h"

#include <QCoreApplication>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QValidator>
#include <utility>

#include "ByteText.h"
#include "CodePage.h"

namespace widgets {
namespace {

// A line edit asks its validator about every edit the user makes, and undoes one found Invalid.
class EncodableText final : public QValidator {
public:
    EncodableText(QLineEdit* edit, CharacterRefused refused) : QValidator(edit), refused_(std::move(refused)) {}

    State validate(QString& input, int&) const override {
        return RefusesLater(parent(), refused_, input) ? Invalid : Acceptable;
    }

private:
    CharacterRefused refused_;
};

// Qt wraps a line at a word boundary by reading on to the next break opportunity and back, so
// a run without one costs the square of its length (a Value of line feeds is one run of tags).
// Above this length the box wraps anywhere, which costs the same for every character.
constexpr qsizetype kLongestRunWrappedAtWords = 256;

bool HoldsLongRunWithoutBreak(const QString& text) {
    if (text.size() <= kLongestRunWrappedAtWords) return false;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype previous = 0;
    for (qsizetype at = breaks.toNextBoundary(); at != -1; at = breaks.toNextBoundary()) {
        if (at - previous > kLongestRunWrappedAtWords) return true;
        previous = at;
    }
    return false;
}

// Delivers the resize that a widget not shown yet would get when it appears.
void ResizeNow(QWidget* widget) {
    if (!widget->testAttribute(Qt::WA_PendingResizeEvent)) return;
    QResizeEvent resized(widget->size(), QSize());
    QCoreApplication::sendEvent(widget, &resized);
    widget->setAttribute(Qt::WA_PendingResizeEvent, false);
}

// A code page's name as a sentence writes it: "Windows-1251", "ISO-8859-5".
std::string CodePageTitle(const std::string& name) {
    std::string title = name;
    if (title.rfind("windows-", 0) == 0) title[0] = 'W';
    else if (title.rfind("iso-", 0) == 0) title.replace(0, 3, "ISO");
    return title;
}

}  // namespace

bool RefusesLater(QObject* box, const CharacterRefused& refused, const QString& text) {
    const QString character = FirstUnencodableCharacter(text);
    if (character.isEmpty()) return false;
    if (refused)
        QMetaObject::invokeMethod(
            box, [refused, character] { refused(character); }, Qt::QueuedConnection);
    return true;
}

std::string RefusalMessage(const QString& character) {
    return "The character \u201C" + character.toStdString() +
           "\u201D cannot be stored in this text: the table's texts are " + CodePageTitle(CurrentCodePage().Name()) +
           " bytes.";
}

void SetUpByteLineEdit(QLineEdit* edit, CharacterRefused refused) {
    edit->setValidator(new EncodableText(edit, std::move(refused)));
    // Without kerning or ligatures, as the classic edit control draws: the box lays out its
    // whole text on every change and draws all of it, and shaping doubles that cost.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    edit->setFont(unshaped);
}

ByteTextEdit::ByteTextEdit(QWidget* parent, CharacterRefused refused)
    : QPlainTextEdit(parent), refused_(std::move(refused)) {}

void ByteTextEdit::SetText(const QString& text) {
    // The box first, which places its viewport, then the viewport, whose width the text takes.
    ResizeNow(this);
    ResizeNow(viewport());
    WrapFor(text);
    setPlainText(text);
}

void ByteTextEdit::WrapFor(const QString& text) {
    const QTextOption::WrapMode wrap =
        HoldsLongRunWithoutBreak(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != wrap) setWordWrapMode(wrap);
}

bool ByteTextEdit::Refuses(const QString& text) { return RefusesLater(this, refused_, text); }

void ByteTextEdit::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly() && !event->text().isEmpty() && Refuses(event->text())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void ByteTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!Refuses(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The composition ends without its text.
    QInputMethodEvent ended;
    QPlainTextEdit::inputMethodEvent(&ended);
}

void ByteTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source->hasText() && Refuses(source->text())) return;
    // A pasted long run would be laid out at a cost growing with its square.
    if (source->hasText() && HoldsLongRunWithoutBreak(source->text())) setWordWrapMode(QTextOption::WrapAnywhere);
    QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace widgets
