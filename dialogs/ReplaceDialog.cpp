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

#include "ByteText.h"
#include "ByteTextInput.h"
#include "Prompts.h"

namespace {

std::string Counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string ReplaceAllSummary(std::size_t replacements, std::size_t entries) {
    return Counted(replacements, "replacement", "replacements") + " in " + Counted(entries, "entry", "entries") + ".";
}

CReplaceDialog::CReplaceDialog(murvo::StringTable& table, ReplaceDialogHooks hooks, QWidget* parent)
    : QDialog(parent), m_table(table), m_hooks(std::move(hooks)) {
    setWindowTitle(tr("Replace"));
    setModal(false);
    BuildLayout();

    const auto refused = [this](const QString& character) {
        Message(platform::RefusalMessage(character), MB_OK | MB_ICONWARNING);
    };
    platform::SetUpByteLineEdit(m_findBox, refused);
    platform::SetUpByteLineEdit(m_replaceBox, refused);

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
    EnableButtons();
}

void CReplaceDialog::BuildLayout() {
    m_findBox = new QLineEdit(this);
    m_findBox->setObjectName("findBox");
    m_replaceBox = new QLineEdit(this);
    m_replaceBox->setObjectName("replaceBox");
    auto* texts = new QFormLayout;
    auto* findLabel = new QLabel(tr("Fi&nd what:"), this);
    findLabel->setBuddy(m_findBox);
    auto* replaceLabel = new QLabel(tr("Re&place with:"), this);
    replaceLabel->setBuddy(m_replaceBox);
    texts->addRow(findLabel, m_findBox);
    texts->addRow(replaceLabel, m_replaceBox);

    auto* lookIn = new QGroupBox(tr("Look in"), this);
    m_idsRadio = new QRadioButton(tr("&IDs"), lookIn);
    m_idsRadio->setObjectName("idsRadio");
    m_valuesRadio = new QRadioButton(tr("&Values"), lookIn);
    m_valuesRadio->setObjectName("valuesRadio");
    m_bothRadio = new QRadioButton(tr("B&oth"), lookIn);
    m_bothRadio->setObjectName("bothRadio");
    m_valuesRadio->setChecked(true);
    auto* lookInLayout = new QHBoxLayout(lookIn);
    lookInLayout->addWidget(m_idsRadio);
    lookInLayout->addWidget(m_valuesRadio);
    lookInLayout->addWidget(m_bothRadio);

    m_matchCaseCheck = new QCheckBox(tr("Match &case"), this);
    m_matchCaseCheck->setObjectName("matchCaseCheck");
    m_wholeWordsCheck = new QCheckBox(tr("&Whole words"), this);
    m_wholeWordsCheck->setObjectName("wholeWordsCheck");
    m_withTagsCheck = new QCheckBox(tr("With &tags"), this);
    m_withTagsCheck->setObjectName("withTagsCheck");
    m_withTagsCheck->setToolTip(tr("Match the texts as Advanced Edit shows them, so that <TextColor1> finds ~1"));

    auto* left = new QVBoxLayout;
    left->addLayout(texts);
    left->addWidget(lookIn);
    left->addWidget(m_matchCaseCheck);
    left->addWidget(m_wholeWordsCheck);
    left->addWidget(m_withTagsCheck);
    left->addStretch();

    m_findNextButton = new QPushButton(tr("&Find Next"), this);
    m_findNextButton->setObjectName("findNextButton");
    m_findNextButton->setDefault(true);
    m_replaceButton = new QPushButton(tr("&Replace"), this);
    m_replaceButton->setObjectName("replaceButton");
    m_replaceAllButton = new QPushButton(tr("Replace &All"), this);
    m_replaceAllButton->setObjectName("replaceAllButton");
    m_closeButton = new QPushButton(tr("Close"), this);
    m_closeButton->setObjectName("closeButton");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findNextButton);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(m_replaceAllButton);
    buttons->addWidget(m_closeButton);
    buttons->addStretch();

    auto* whole = new QHBoxLayout(this);
    whole->addLayout(left, 1);
    whole->addLayout(buttons);
}

void CReplaceDialog::StartAtRow(int row) {
    ForgetCurrentHit();
    m_position = {row < 0 ? 0 : row, murvo::StringTable::kIdColumn, 0};
}

murvo::Replacer CReplaceDialog::MakeReplacer() const {
    murvo::ReplaceOptions options;
    options.scope = m_idsRadio->isChecked()      ? murvo::ReplaceScope::kIds
                    : m_valuesRadio->isChecked() ? murvo::ReplaceScope::kValues
                                                 : murvo::ReplaceScope::kBoth;
    options.matchCase = m_matchCaseCheck->isChecked();
    options.wholeWords = m_wholeWordsCheck->isChecked();
    options.withTags = m_withTagsCheck->isChecked();
    // The boxes refuse what the code page cannot hold, so their texts always have bytes.
    return murvo::Replacer(platform::TextToBytes(m_findBox->text()).value_or(std::string()),
                           platform::TextToBytes(m_replaceBox->text()).value_or(std::string()), options);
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
    const std::optional<murvo::ReplaceHit> hit = MakeReplacer().FindFrom(m_table, m_position);
    if (!hit) {
        // The next Find Next starts again at the top.
        ForgetCurrentHit();
        m_position = {};
        Message("End of list reached", MB_OK);
        return;
    }
    m_currentHit = hit;
    m_position = {hit->at.row, hit->at.column, hit->at.offset + hit->length};
    if (m_hooks.makeRowCurrent) m_hooks.makeRowCurrent(hit->at.row);
}

void CReplaceDialog::OnReplace() {
    if (m_currentHit) {
        const murvo::ReplaceOneOutcome outcome = MakeReplacer().Replace(m_table, *m_currentHit);
        if (!outcome.refusal.empty()) {
            Message(outcome.refusal, MB_OK | MB_ICONWARNING);
            return;
        }
        m_position = outcome.next;
        ForgetCurrentHit();
        if (outcome.change && m_hooks.tableChanged) m_hooks.tableChanged({*outcome.change});
    }
    OnFindNext();
}

void CReplaceDialog::OnReplaceAll() {
    const murvo::ReplaceAllOutcome outcome = MakeReplacer().ReplaceAll(m_table);
    if (!outcome.refusal.empty()) {
        Message(outcome.refusal, MB_OK | MB_ICONWARNING);
        return;
    }
    ForgetCurrentHit();
    if (!outcome.changes.empty() && m_hooks.tableChanged) m_hooks.tableChanged(outcome.changes);
    Message(ReplaceAllSummary(outcome.replacements, outcome.entriesChanged), MB_OK | MB_ICONINFORMATION);
}
