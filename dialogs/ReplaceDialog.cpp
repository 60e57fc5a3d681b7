// SPDX-License-Identifier: GPL-3.0-or-later
// The modeless Find and Replace window.
#include "ReplaceDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "ByteText.h"
#include "ByteTextInput.h"
#include "Prompts.h"

namespace {

// Searches and replaces in a table document from a window that stays open beside the editor.
// MakeReplacer turns the boxes and options into a Replacer for each action; Find Next searches
// from m_position and keeps what it finds in m_currentHit, and Replace uses up that hit and
// searches on. A change to a text or an option forgets the hit, which was found under other
// settings. Edits go through TableDocument::Edit and are then reported through the hooks, which
// may be unset and so are tested before each call.
std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The widget with the name by which tests find it.
template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// The named widget, added to `layout`.
template <typename Widget>
Widget* AddedTo(QBoxLayout* layout, Widget* widget, const char* name) {
    layout->addWidget(widget);
    return Named(widget, name);
}

}  // namespace

// 3 and 1 give "3 replacements in 1 entry."; 0 takes the plural.
std::string ReplaceAllSummary(std::size_t replacements, std::size_t entries) {
    return Counted(replacements, "replacement", "replacements") + " in " + Counted(entries, "entry", "entries") + ".";
}

CReplaceDialog::CReplaceDialog(TableDocument& document, ReplaceDialogHooks hooks, QWidget* parent)
    : QDialog(parent), m_document(document), m_hooks(std::move(hooks)) {
    setWindowTitle(tr("Replace"));
    setModal(false);
    // Has to come first: the set-up and connections below use the widgets it makes.
    BuildLayout();

    // Answers for either box when it refuses a character. These refusals are what MakeReplacer
    // counts on when it turns the texts into bytes.
    const auto refused = [this](const QString& character) {
        Message(widgets::RefusalMessage(character), MB_OK | MB_ICONWARNING);
    };
    widgets::SetUpByteLineEdit(m_findBox, refused);
    widgets::SetUpByteLineEdit(m_replaceBox, refused);

    connect(m_findBox, &QLineEdit::textChanged, this, [this] {
        ForgetCurrentHit();
        EnableButtons();
    });
    connect(m_replaceBox, &QLineEdit::textChanged, this, [this] { ForgetCurrentHit(); });
    for (QAbstractButton* option : std::initializer_list<QAbstractButton*>{
             m_idsRadio, m_valuesRadio, m_bothRadio, m_matchCaseCheck, m_wholeWordsCheck, m_withTagsCheck})
        connect(option, &QAbstractButton::toggled, this, [this] { ForgetCurrentHit(); });
    connect(m_findNextButton, &QPushButton::clicked, this, &CReplaceDialog::OnFindNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &CReplaceDialog::OnReplace);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &CReplaceDialog::OnReplaceAll);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    // The find box starts empty, so the three search buttons start disabled.
    EnableButtons();
}

void CReplaceDialog::BuildLayout() {
    m_findBox = Named(new QLineEdit(this), "findBox");
    m_replaceBox = Named(new QLineEdit(this), "replaceBox");
    auto* texts = new QFormLayout;
    for (const auto& [label, box] : {std::pair{tr("Fi&nd what:"), m_findBox}, {tr("Re&place with:"), m_replaceBox}}) {
        auto* shown = new QLabel(label, this);
        shown->setBuddy(box);
        texts->addRow(shown, box);
    }

    auto* lookIn = new QGroupBox(tr("Look in"), this);
    auto* lookInLayout = new QHBoxLayout(lookIn);
    m_idsRadio = AddedTo(lookInLayout, new QRadioButton(tr("&IDs"), lookIn), "idsRadio");
    m_valuesRadio = AddedTo(lookInLayout, new QRadioButton(tr("&Values"), lookIn), "valuesRadio");
    m_bothRadio = AddedTo(lookInLayout, new QRadioButton(tr("B&oth"), lookIn), "bothRadio");
    // One radio button is on from the start and, sharing a parent, they exclude each other, so
    // MakeReplacer can take "Both" as what is left when the other two are off.
    m_valuesRadio->setChecked(true);

    auto* left = new QVBoxLayout;
    left->addLayout(texts);
    left->addWidget(lookIn);
    m_matchCaseCheck = AddedTo(left, new QCheckBox(tr("Match &case"), this), "matchCaseCheck");
    m_wholeWordsCheck = AddedTo(left, new QCheckBox(tr("&Whole words"), this), "wholeWordsCheck");
    m_withTagsCheck = AddedTo(left, new QCheckBox(tr("With &tags"), this), "withTagsCheck");
    m_withTagsCheck->setToolTip(tr("Match the texts as Advanced Edit shows them, so that <TextColor1> finds ~1"));
    left->addStretch();

    auto* buttons = new QVBoxLayout;
    m_findNextButton = AddedTo(buttons, new QPushButton(tr("&Find Next"), this), "findNextButton");
    // Enter in a text box then finds the next hit.
    m_findNextButton->setDefault(true);
    m_replaceButton = AddedTo(buttons, new QPushButton(tr("&Replace"), this), "replaceButton");
    m_replaceAllButton = AddedTo(buttons, new QPushButton(tr("Replace &All"), this), "replaceAllButton");
    m_closeButton = AddedTo(buttons, new QPushButton(tr("Close"), this), "closeButton");
    buttons->addStretch();

    auto* whole = new QHBoxLayout(this);
    whole->addLayout(left, 1);
    whole->addLayout(buttons);
}

// Puts the next search at the start of the row's ID; a negative row counts as row 0.
void CReplaceDialog::StartAtRow(int row) {
    ForgetCurrentHit();
    m_position = {row < 0 ? 0 : row, murvo::StringTable::kIdColumn, 0};
}

// Made anew for each action, so it carries the boxes and options as they stand at that moment.
murvo::Replacer CReplaceDialog::MakeReplacer() const {
    murvo::ReplaceOptions options;
    options.scope = m_idsRadio->isChecked()      ? murvo::ReplaceScope::kIds
                    : m_valuesRadio->isChecked() ? murvo::ReplaceScope::kValues
                                                 : murvo::ReplaceScope::kBoth;
    options.matchCase = m_matchCaseCheck->isChecked();
    options.wholeWords = m_wholeWordsCheck->isChecked();
    options.withTags = m_withTagsCheck->isChecked();
    // The boxes refuse what the code page cannot hold, so their texts always have bytes.
    return murvo::Replacer(widgets::TextToBytes(m_findBox->text()).value_or(std::string()),
                           widgets::TextToBytes(m_replaceBox->text()).value_or(std::string()), options);
}

void CReplaceDialog::EnableButtons() {
    const bool hasFindText = !m_findBox->text().isEmpty();
    m_findNextButton->setEnabled(hasFindText);
    m_replaceButton->setEnabled(hasFindText);
    m_replaceAllButton->setEnabled(hasFindText);
}

int CReplaceDialog::Message(const std::string& text, UINT type) {
    return platform::CurrentPrompts().MessageBox(this, text, platform::AfxGetAppName(), type);
}

void CReplaceDialog::OnFindNext() {
    const std::optional<murvo::ReplaceHit> hit = MakeReplacer().FindFrom(m_document.Table(), m_position);
    if (!hit) {
        // The next Find Next starts again at the top.
        ForgetCurrentHit();
        m_position = {};
        Message("End of list reached", MB_OK);
        return;
    }
    m_currentHit = hit;
    // The next search starts just past this hit: one of length 3 at offset 4 leaves the position
    // at offset 7, so the same text is not found twice.
    m_position = {hit->at.row, hit->at.column, hit->at.offset + hit->length};
    if (m_hooks.makeRowCurrent) m_hooks.makeRowCurrent(hit->at.row);
}

// Without a current hit, a press only finds one; the next press replaces it and goes on to the one
// after. After a refusal the hit is kept and no search follows, so the user stays at the entry in
// question.
void CReplaceDialog::OnReplace() {
    if (m_currentHit) {
        murvo::ReplaceOneOutcome outcome;
        // The boxes cannot have changed since the hit was found, as a change would have dropped
        // it, so this replacer searches for the same text.
        m_document.Edit([&](murvo::StringTable& table) { outcome = MakeReplacer().Replace(table, *m_currentHit); });
        if (!outcome.refusal.empty()) {
            Message(outcome.refusal, MB_OK | MB_ICONWARNING);
            return;
        }
        // The old position was measured in the text before the replacement, which may have changed
        // its length.
        m_position = outcome.next;
        ForgetCurrentHit();
        // An outcome can carry no change; the hook is then left alone, but the search still moves
        // on.
        if (outcome.change && m_hooks.tableChanged)
            m_hooks.tableChanged(ReplaceKind::kReplace, std::vector{*outcome.change});
    }
    OnFindNext();
}

void CReplaceDialog::OnReplaceAll() {
    murvo::ReplaceAllOutcome outcome;
    try {
        m_document.Edit([&](murvo::StringTable& table) { outcome = MakeReplacer().ReplaceAll(table); });
    } catch (const murvo::ReplaceStoppedPartway&) {
        // The exception left `outcome` without its list of changes, so tableChanged has nothing to
        // be given; the other hook reports that the table changed all the same.
        ForgetCurrentHit();
        if (m_hooks.tableChangedWithoutUndo) m_hooks.tableChangedWithoutUndo();
        Message(
            "There is not enough memory to replace every hit, so the replacing stopped partway: the entries "
            "changed so far cannot be undone, nor can the changes before them. Saving the table under another "
            "name keeps the work in it.",
            MB_OK | MB_ICONERROR);
        return;
    } catch (const std::bad_alloc&) {
        // Nothing was changed in this case, so the current hit stays and no hook is called.
        Message("There is not enough memory to replace every hit, so nothing was replaced.", MB_OK | MB_ICONERROR);
        return;
    }
    if (!outcome.refusal.empty()) {
        Message(outcome.refusal, MB_OK | MB_ICONWARNING);
        return;
    }
    // The hit's offset belongs to the text before the replacements, so it must not be used again.
    ForgetCurrentHit();
    // The list of changes is moved into the hook; the summary after it needs only the two counts.
    if (!outcome.changes.empty() && m_hooks.tableChanged)
        m_hooks.tableChanged(ReplaceKind::kReplaceAll, std::move(outcome.changes));
    Message(ReplaceAllSummary(outcome.replacements, outcome.entriesChanged), MB_OK | MB_ICONINFORMATION);
}
