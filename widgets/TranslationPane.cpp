// SPDX-License-Identifier: GPL-3.0-or-later
#include "TranslationPane.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>

#include "ByteText.h"
#include "ByteTextInput.h"
#include "GameTextPreview.h"
#include "LengthLimits.h"
#include "Markup.h"
#include "TableDocument.h"

namespace widgets {

namespace {

using murvo::project::ReviewState;

// The longest text a preview draws; the boxes hold the whole text.
constexpr std::size_t kPreviewBytes = 4096;

}  // namespace

std::uint32_t ToolkitWidth::WidestLine(const std::vector<std::string_view>& lines, const std::string& font,
                                       double size) const {
    // The cache serves one font and size at a time. The test of metrics_ makes the first call fill
    // advances_ with -1 even if font and size equal the members' initial values; the array starts
    // as zeros, which would pass for measured widths.
    if (!metrics_ || font != font_ || size != size_) {
        QFont shown(QString::fromStdString(font));
        shown.setPointSizeF(size);
        metrics_.emplace(shown);
        font_ = font;
        size_ = size;
        advances_.fill(-1);
    }
    int widest = 0;
    for (const std::string_view line : lines) {
        int width = 0;
        for (const char byte : line) {
            // char may be signed: without the cast byte 0xE9 would index -23 instead of 233.
            int& advance = advances_[static_cast<unsigned char>(byte)];
            if (advance < 0) advance = metrics_->horizontalAdvance(BytesToText(std::string_view(&byte, 1)));
            width += advance;
        }
        widest = std::max(widest, width);
    }
    return static_cast<std::uint32_t>(widest);
}

namespace {

// The buddy takes the focus when the heading's mnemonic is pressed, such as Alt+N for
// "Tra&nslation:".
QLabel* Heading(const QString& text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// Builds the boxes, connects them to the document and fills them once. After that the document's
// signals refill the pane, while the user's typing only updates the preview and the limits and
// sets edited_; the table changes only through whoever answers the pane's signals.
TranslationPane::TranslationPane(TableDocument& document, QWidget* parent) : QWidget(parent), document_(document) {
    setObjectName(QStringLiteral("translationPane"));
    const CharacterRefused refused = [this](const QString& character) { emit characterRefused(character); };
    source_ = new ByteTextEdit(this, refused);
    source_->setObjectName(QStringLiteral("paneSource"));
    source_->setReadOnly(true);
    sourcePreview_ = new GameTextPreview(this);
    translation_ = new ByteTextEdit(this, refused);
    translation_->setObjectName(QStringLiteral("paneTranslation"));
    // Tab moves on to the next control instead of typing a tab character into the translation.
    translation_->setTabChangesFocus(true);
    translationPreview_ = new GameTextPreview(this);
    note_ = new QLineEdit(this);
    note_->setObjectName(QStringLiteral("paneNote"));
    note_->setPlaceholderText(tr("A note to the next translator"));
    state_ = new QComboBox(this);
    state_->setObjectName(QStringLiteral("paneState"));
    // Each item carries its state's value as data. ShowState and the activated handler go by that
    // value, so they do not depend on the order of the items.
    for (const ReviewState state : murvo::project::kReviewStates)
        state_->addItem(tr(murvo::project::ReviewStateName(state)), static_cast<int>(state));
    limits_ = new QLabel(this);
    limits_->setObjectName(QStringLiteral("paneLimits"));
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("paneProblems"));
    problems_->setWordWrap(true);
    suggestions_ = new QListWidget(this);
    suggestions_->setObjectName(QStringLiteral("paneSuggestions"));
    suggestions_->setMaximumHeight(60);
    terms_ = new QLabel(this);
    terms_->setObjectName(QStringLiteral("paneTerms"));
    terms_->setWordWrap(true);
    terms_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->addWidget(Heading(tr("Source:"), source_, this), 0, 0);
    grid->addWidget(source_, 0, 1);
    grid->addWidget(sourcePreview_, 0, 2);
    grid->addWidget(Heading(tr("Tra&nslation:"), translation_, this), 1, 0);
    grid->addWidget(translation_, 1, 1);
    grid->addWidget(translationPreview_, 1, 2);
    noteHeading_ = Heading(tr("N&ote:"), note_, this);
    grid->addWidget(noteHeading_, 2, 0);
    grid->addWidget(note_, 2, 1);
    grid->addWidget(limits_, 2, 2);
    stateHeading_ = Heading(tr("Mar&k as:"), state_, this);
    grid->addWidget(stateHeading_, 3, 0);
    grid->addWidget(state_, 3, 1, Qt::AlignLeft);
    grid->addWidget(problems_, 3, 2);
    grid->addWidget(Heading(tr("Suggestions:"), suggestions_, this), 4, 0);
    grid->addWidget(suggestions_, 4, 1, 1, 2);
    termsHeading_ = Heading(tr("Glossary:"), terms_, this);
    grid->addWidget(termsHeading_, 5, 0);
    grid->addWidget(terms_, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    for (ByteTextEdit* box : {source_, translation_}) box->setMaximumHeight(70);
    for (GameTextPreview* preview : {sourcePreview_, translationPreview_}) preview->setMaximumHeight(70);

    // The context limits the keys to when the focus is in the pane or one of its children, the
    // translation box included.
    const auto shortcut = [this](const QKeySequence& keys, ReviewState state) {
        auto* made = new QShortcut(keys, this, [this, state] { emit applyRequested(state); });
        made->setContext(Qt::WidgetWithChildrenShortcut);
    };
    // Qt tells the main Return key from the keypad's Enter, so each needs its own pair of
    // shortcuts.
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        shortcut(QKeySequence(Qt::CTRL | enter), ReviewState::kApproved);
        shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | enter), ReviewState::kDraft);
    }
    // textChanged also fires when code sets the text, which is why ShowCurrentEntry blocks it
    // while filling the box. Text that has no bytes is previewed as empty.
    connect(translation_, &QPlainTextEdit::textChanged, this, [this] {
        edited_ = true;
        translationPreview_->ShowValue(TranslationBytes().value_or(std::string()), kPreviewBytes);
        ShowLimits();
    });
    // Only the user's choice: the pane's own showing of the state asks for nothing.
    connect(state_, &QComboBox::activated, this,
            [this](int index) { emit stateChosen(static_cast<ReviewState>(state_->itemData(index).toInt())); });
    // textEdited comes only from typing, so the setText calls on the note need no blocker.
    connect(note_, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    // Rows read anew: what was typed may belong to no entry any more.
    connect(&document_, &TableDocument::tableReset, this, [this] { edited_ = false; });
    connect(&document_, &TableDocument::currentChanged, this, &TranslationPane::ShowCurrentEntry);
    connect(&document_, &TableDocument::entryChanged, this, &TranslationPane::ShowCurrentEntry);
    // An apply that stays on the entry shows the note it wrote, which the texts' change reset; a
    // note being typed stays as typed.
    connect(&document_, &TableDocument::reviewChanged, this, [this](int row) {
        // Reviews of other rows do not touch what the pane shows.
        if (row != shownRow_) return;
        if (!edited_) note_->setText(QString::fromStdString(document_.NoteOf(row)));
        ShowState();
    });
    connect(&document_, &TableDocument::projectChanged, this, &TranslationPane::ShowCurrentEntry);
    connect(&document_, &TableDocument::projectLimitsChanged, this, &TranslationPane::ShowLimits);
    connect(&document_, &TableDocument::glossaryChanged, this, &TranslationPane::ShowCurrentEntry);
    // No signal has come yet, so the first filling is done by hand.
    ShowCurrentEntry();
}

// Refills everything from the document, also when the row is the same as before. With no current
// row (-1) the texts are empty and the translation and the note are disabled.
void TranslationPane::ShowCurrentEntry() {
    const int row = document_.Current();
    // Has to run before shownRow_, shownId_ and the boxes change: editsLeft names the old row, and
    // its receiver reads the old texts from the pane.
    if (row != shownRow_) KeepEdits();
    edited_ = false;
    shownRow_ = row;
    shownId_ = row >= 0 ? document_.Text(row, murvo::StringTable::kIdColumn) : std::string();
    const murvo::exchange::ReferenceTable* reference = document_.Reference();
    // -1 stands for no reference, no current entry or a row without a counterpart; the source is
    // then empty.
    const int entry = reference && row >= 0 ? reference->ReferenceRowOf(row) : -1;
    const std::string source = entry >= 0 ? std::string(reference->ValueOf(entry)) : std::string();
    // The box gets the tag form, the preview the value with its codes.
    source_->SetText(BytesToText(murvo::CodesToTags(source)));
    sourcePreview_->ShowValue(source, kPreviewBytes);
    const std::string value = row >= 0 ? document_.Text(row, murvo::StringTable::kValueColumn) : std::string();
    {
        // Without the blocker, filling the box would set edited_, and leaving the entry would then
        // apply a text nobody typed. The blocked handler's work, preview and limits, is done by
        // the calls below.
        const QSignalBlocker quiet(translation_);
        translation_->SetText(BytesToText(murvo::CodesToTags(value)));
    }
    translationPreview_->ShowValue(value, kPreviewBytes);
    note_->setText(QString::fromStdString(document_.NoteOf(row)));
    QStringList problems;
    if (reference && row >= 0)
        for (const std::string& problem : reference->ProblemsOf(document_.Table(), row))
            problems << QString::fromStdString(problem);
    problems_->setText(problems.isEmpty() ? QString() : tr("Problems: %1").arg(problems.join(QStringLiteral("; "))));
    for (QWidget* box : std::initializer_list<QWidget*>{translation_, note_}) box->setEnabled(row >= 0);
    ShowProjectControls();
    ShowState();
    // Comes after the box is filled, since it measures the text in the box and not the table's.
    ShowLimits();
    ShowTerms();
}

void TranslationPane::ShowTerms() {
    QStringList shown;
    for (const murvo::memory::Term& term : document_.TermsIn(shownRow_)) {
        QString text = QString::fromStdString(term.term);
        // A term not to be translated shows that mark even if it has a translation. Otherwise
        // "Sword" with translation "Schwert" and note "weapon" reads "Sword → Schwert — weapon".
        if (term.doNotTranslate) text += tr(" (do not translate)");
        else if (!term.translation.empty())
            text += QStringLiteral(" \u2192 ") + QString::fromStdString(term.translation);
        if (!term.note.empty()) text += QStringLiteral(" \u2014 ") + QString::fromStdString(term.note);
        shown << text;
    }
    terms_->setText(shown.join(QStringLiteral("; ")));
    // Shown only while the project has a glossary, so that a pane without one stays as it was.
    const bool glossary = !document_.ProjectGlossary().terms.empty();
    termsHeading_->setVisible(glossary);
    terms_->setVisible(glossary);
}

void TranslationPane::KeepEdits() {
    // The range is tested before the text is read. The ID guards against moved rows: if row 5 was
    // shown as one entry and now holds another ID, nothing is emitted and the edits do not land on
    // the wrong entry.
    if (!edited_ || shownRow_ < 0 || shownRow_ >= static_cast<int>(document_.Count()) ||
        document_.Text(shownRow_, murvo::StringTable::kIdColumn) != shownId_)
        return;
    // Cleared before the signal, so that if the receiver's change leads back here, the same edits
    // are not sent twice.
    edited_ = false;
    emit editsLeft(shownRow_);
}

// Reverses the filling of the box: text to bytes, then tags back to codes. Callers must handle
// nullopt; the preview and the limits take an empty string in its place.
std::optional<std::string> TranslationPane::TranslationBytes() const {
    const std::optional<std::string> bytes = TextToBytes(translation_->toPlainText());
    if (!bytes) return std::nullopt;
    return murvo::TagsToCodes(*bytes);
}

// The note travels as UTF-8 both ways, unlike the translation, which is in the table's bytes.
std::string TranslationPane::Note() const { return note_->text().toStdString(); }

void TranslationPane::ShowProjectControls() {
    const bool project = document_.Project() != nullptr;
    for (QWidget* control : std::initializer_list<QWidget*>{noteHeading_, note_, stateHeading_, state_})
        control->setVisible(project);
}

void TranslationPane::ShowState() {
    // The counts of every state are on the progress line above; here the entry's own.
    const std::optional<ReviewState> state = document_.ReviewStateOf(shownRow_);
    // setCurrentIndex would otherwise announce an index change that the user did not make.
    const QSignalBlocker quiet(state_);
    // Without a state the index is -1, which leaves the box blank, and the next line disables it.
    state_->setCurrentIndex(state ? state_->findData(static_cast<int>(*state)) : -1);
    state_->setEnabled(state.has_value());
}

// Runs at each change of the typed text, so the figures follow it before it is applied. With no
// entry shown the label is emptied and loses its red.
void TranslationPane::ShowLimits() {
    QStringList figures;
    bool exceeded = false;
    if (shownRow_ >= 0) {
        // One measurer serves all figures of this call, so a byte is measured once as long as the
        // font and size stay the same.
        const ToolkitWidth width;
        for (const murvo::project::LimitFigure& figure :
             document_.LimitsOf(shownRow_, TranslationBytes().value_or(std::string()), &width)) {
            figures << QString::fromStdString(figure.Text());
            // One exceeded limit is enough to turn the whole label red.
            exceeded = exceeded || figure.Exceeded();
        }
    }
    limits_->setText(figures.join(QStringLiteral("; ")));
    limits_->setProperty("exceeded", exceeded);
    limits_->setStyleSheet(exceeded ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
}

}  // namespace widgets
