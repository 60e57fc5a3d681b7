#pragma once
// Edit boxes that refuse input the byte-text codec cannot hold, one edit at a time: a typed,
// pasted or dropped text holding such a character leaves the box as it was, and the box
// reports the character once, after the key has been handled.
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <string>

class QLineEdit;

namespace platform {

using CharacterRefused = std::function<void(const QString& character)>;

// The message that names a character the table's texts cannot hold.
std::string RefusalMessage(const QString& character);

// Makes a single-line box refuse such edits. Texts set from code are not checked.
void RefuseUnencodableInput(QLineEdit* edit, CharacterRefused refused);

// A multi-line box that refuses such edits the same way.
class ByteTextEdit final : public QPlainTextEdit {
public:
    ByteTextEdit(QWidget* parent, CharacterRefused refused);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // True (and the refusal reported) when `text` holds a character the codec cannot hold.
    bool Refuses(const QString& text);

    CharacterRefused refused_;
};

}  // namespace platform
