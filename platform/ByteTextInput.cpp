#include "ByteTextInput.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QValidator>

#include "ByteText.h"

namespace platform {
namespace {

// Told after the edit has been undone, so that a message box does not open inside the box's
// own change handling; nothing is told once the box is gone.
void ReportLater(QObject* box, const CharacterRefused& refused, const QString& text) {
    QMetaObject::invokeMethod(
        box, [refused, character = FirstUnencodableCharacter(text)] { refused(character); }, Qt::QueuedConnection);
}

// A line edit asks its validator about every edit the user makes, and undoes one found Invalid.
class EncodableText final : public QValidator {
public:
    EncodableText(QLineEdit* edit, CharacterRefused refused) : QValidator(edit), refused_(std::move(refused)) {}

    State validate(QString& input, int&) const override {
        if (TextToBytes(input)) return Acceptable;
        ReportLater(parent(), refused_, input);
        return Invalid;
    }

private:
    CharacterRefused refused_;
};

}  // namespace

std::string RefusalMessage(const QString& character) {
    return "The character \u201C" + character.toStdString() +
           "\u201D cannot be stored in this text: the table's texts are Windows-1252 bytes.";
}

void RefuseUnencodableInput(QLineEdit* edit, CharacterRefused refused) {
    edit->setValidator(new EncodableText(edit, std::move(refused)));
}

ByteTextEdit::ByteTextEdit(QWidget* parent, CharacterRefused refused)
    : QPlainTextEdit(parent), refused_(std::move(refused)) {}

bool ByteTextEdit::Refuses(const QString& text) {
    if (TextToBytes(text)) return false;
    ReportLater(this, refused_, text);
    return true;
}

void ByteTextEdit::keyPressEvent(QKeyEvent* event) {
    if (!event->text().isEmpty() && Refuses(event->text())) {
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
    QPlainTextEdit::insertFromMimeData(source);
}

}  // namespace platform
