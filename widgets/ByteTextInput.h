// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Edit boxes that refuse input the code page in use cannot hold, one edit at a time: a typed,
// pasted or dropped text holding such a character leaves the box as it was, and the box
// reports the character once, after the key has been handled.
#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <string>

class QLineEdit;

namespace widgets {

using CharacterRefused = std::function<void(const QString& character)>;

// True when `text` holds a character the codec cannot hold; then `refused` is told of it after
// the edit has been undone, so that no message box opens inside the box's own change
// handling, and not at all once the box is gone. The scan copies nothing.
bool RefusesLater(QObject* box, const CharacterRefused& refused, const QString& text);

// The message that names a character the table's texts cannot hold in the code page in use.
std::string RefusalMessage(const QString& character);

// Sets a single-line box up for byte texts: it refuses such edits (texts set from code are not
// checked) and draws without font shaping.
void SetUpByteLineEdit(QLineEdit* edit, CharacterRefused refused);

// A multi-line box that refuses such edits the same way. Whatever it holds, its text is laid
// out in time linear in its length.
class ByteTextEdit final : public QPlainTextEdit {
    Q_OBJECT
public:
    ByteTextEdit(QWidget* parent, CharacterRefused refused);

    // Replaces the text. A box not shown yet is given its size first, so that the text is laid
    // out once, at the width it is shown at, rather than once more when it appears.
    void SetText(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Wraps anywhere when `text` holds a long run without a line break opportunity.
    void WrapFor(const QString& text);
    // True (and the refusal reported) when `text` holds a character the codec cannot hold.
    bool Refuses(const QString& text);

    CharacterRefused refused_;
};

}  // namespace widgets
