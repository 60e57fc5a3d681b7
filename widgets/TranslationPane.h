// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translation pane under the list while a reference is open: the current entry's source in
// tag form with its coloured preview, read only; its translation in a multi-line box in tag
// form with its preview; its problems and its suggestions; with a project, also its note,
// review state (a box to choose another) and length limits (a counter that turns red), and the
// glossary's terms its source holds. It follows the document's current entry; what the user
// asks for (apply and approve, apply as a draft) goes to the window as signals.
#include <QFontMetrics>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "LengthLimits.h"
#include "ReviewStates.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TableDocument;

namespace widgets {

class ByteTextEdit;
class GameTextPreview;

// Measures lines for the limits in pixels as the game draws them, one character after
// another: each byte's advance in the font, by the toolkit's metrics, kept once measured. A walk
// over every entry so costs a look-up a byte rather than a shaping of each line.
class ToolkitWidth final : public murvo::project::TextWidth {
public:
    std::uint32_t WidestLine(const std::vector<std::string_view>& lines, const std::string& font,
                             double size) const override;

private:
    mutable std::string font_;
    mutable double size_ = 0;
    mutable std::optional<QFontMetrics> metrics_;
    // Each byte's advance, or -1 until measured.
    mutable std::array<int, 256> advances_{};
};

class TranslationPane final : public QWidget {
    Q_OBJECT
public:
    TranslationPane(TableDocument& document, QWidget* parent);

    // Shows the current entry (none: empty and disabled).
    void ShowCurrentEntry();
    // Applies what was typed and not applied, through editsLeft, as leaving the entry does:
    // before the table is written or left.
    void KeepEdits();
    // The translation as typed, in the table's bytes; none when it holds a character the code
    // page cannot hold (the box refuses those as they are typed).
    std::optional<std::string> TranslationBytes() const;
    std::string Note() const;
    ByteTextEdit& TranslationBox() { return *translation_; }
    QLineEdit& NoteBox() { return *note_; }
    // The limits' figures ("42 of 32 bytes"), red when one is exceeded.
    const QLabel& LimitCounter() const { return *limits_; }
    // The entry's review state; choosing one applies the pane's texts with it, staying there.
    QComboBox& StateBox() { return *state_; }
    // The suggestions for the current entry: each source of them (the reference's likely
    // texts, a translation memory, a glossary) adds its rows here.
    QListWidget& Suggestions() { return *suggestions_; }
    // The glossary's terms found in the entry's source, with their translations and notes.
    const QLabel& Terms() const { return *terms_; }

signals:
    // Ctrl+Enter (approved) and Ctrl+Shift+Enter (a draft): apply the pane's texts, take the
    // state and move on to the next entry that is not approved.
    void applyRequested(murvo::project::ReviewState state);
    // A state chosen in the pane's state box: apply the pane's texts and take it.
    void stateChosen(murvo::project::ReviewState state);
    // Another entry was made current while the pane held a translation or a note typed and not
    // applied: apply them to `row`, the entry they were typed for, so that nothing typed is lost.
    void editsLeft(int row);
    // A typed character the code page cannot hold, refused.
    void characterRefused(const QString& character);

private:
    void ShowLimits();
    void ShowState();
    // The note and the state only while a project is open.
    void ShowProjectControls();
    void ShowTerms();

    TableDocument& document_;
    ByteTextEdit* source_ = nullptr;
    GameTextPreview* sourcePreview_ = nullptr;
    ByteTextEdit* translation_ = nullptr;
    GameTextPreview* translationPreview_ = nullptr;
    QLineEdit* note_ = nullptr;
    QLabel* noteHeading_ = nullptr;
    QComboBox* state_ = nullptr;
    QLabel* stateHeading_ = nullptr;
    QLabel* limits_ = nullptr;
    QLabel* problems_ = nullptr;
    QListWidget* suggestions_ = nullptr;
    QLabel* termsHeading_ = nullptr;
    QLabel* terms_ = nullptr;
    int shownRow_ = -1;
    // The shown entry's ID, to know it again before its edits are applied.
    std::string shownId_;
    // Whether the translation or the note was typed since the entry was shown.
    bool edited_ = false;
};

}  // namespace widgets
