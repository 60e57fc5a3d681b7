// SPDX-License-Identifier: GPL-3.0-or-later
// The Advanced Edit dialog.
#include "AdvancedEdit.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "ByteLineEdit.h"
#include "ByteText.h"
#include "ByteTextInput.h"
#include "DialogBuilder.h"
#include "GameTextPreview.h"
#include "Markup.h"
#include "resource.h"

namespace {

// The preview's height, in dialog units: four lines and a half.
constexpr int kPreviewHeight = 40;
// The heights of the reference's source and of the suggestions' list, in dialog units.
constexpr int kReferenceHeight = 32;
constexpr int kSuggestionsHeight = 56;
// The width of the similarity column, in dialog units.
constexpr int kSimilarityWidth = 40;

// A similarity as a whole percentage, never rounded up to a higher one.
QString Percentage(double similarity) {
    return QStringLiteral("%1%").arg(static_cast<int>(std::floor(similarity * 100 + 1e-9)));
}

// A box that shows text without asking for room: a layout gives it its minimum size and the
// share of any room the window gains.
void TakeRoomFromLayout(QWidget* widget, int minimumHeight) {
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    widget->setMinimumHeight(minimumHeight);
}

}  // namespace

CAdvancedEdit::CAdvancedEdit(CDialog* parent) : CSecondaryDialog(ids::kAdvancedEditDialog, parent) {
    m_previewTimer.setSingleShot(true);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] {
        if (m_pPreview != nullptr) UpdatePreview();
    });
    m_referenceTimer.setSingleShot(true);
    connect(&m_referenceTimer, &QTimer::timeout, this, [this] {
        const auto* idBox = qobject_cast<const widgets::ByteLineEdit*>(GetDlgItem(ids::kIdBox));
        if (m_pReferenceBox == nullptr || idBox == nullptr) return;
        // An ID the table cannot hold is refused on Apply; the reference shown stays.
        if (const std::optional<std::string> id = widgets::TextToBytes(idBox->text())) ShowReference(*id);
    });
}

void CAdvancedEdit::SetReference(ReferenceLookup lookup, bool followsId) {
    m_referenceLookup = std::move(lookup);
    m_bReferenceFollowsId = followsId;
}

void CAdvancedEdit::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Text(pDX, ids::kIdBox, m_strID);
    DDX_Text(pDX, ids::kValueBox, m_strValue);
}

BOOL CAdvancedEdit::OnInitDialog() {
    const BOOL result = CSecondaryDialog::OnInitDialog();
    AddPreview();
    UpdatePreview();
    if (m_referenceLookup) {
        AddReferenceParts();
        ShowReference(m_strID);
    }
    if (m_spelling.misspelt)
        if (auto* valueBox = qobject_cast<QPlainTextEdit*>(GetDlgItem(ids::kValueBox)))
            m_pSpelling = new SpellingUnderline(valueBox, m_spelling);
    return result;
}

bool CAdvancedEdit::OnCommand(int id) {
    if (id == ids::kApply) {
        OnApply();
        return true;
    }
    return CSecondaryDialog::OnCommand(id);
}

void CAdvancedEdit::OnEditChange(int id) {
    CSecondaryDialog::OnEditChange(id);
    if (id == ids::kValueBox && m_pPreview != nullptr) m_previewTimer.start(kPreviewDelayMs);
    if (id == ids::kIdBox && m_bReferenceFollowsId && m_pReferenceBox != nullptr)
        m_referenceTimer.start(kPreviewDelayMs);
}

void CAdvancedEdit::OnDestroy() {
    m_previewTimer.stop();
    m_referenceTimer.stop();
    m_pPreview = nullptr;
    m_pReferenceBox = nullptr;
    m_pReferencePreview = nullptr;
    m_pSuggestions = nullptr;
    m_pUseSuggestion = nullptr;
    m_pMatchedSource = nullptr;
    m_pSpelling = nullptr;
    m_suggestions.clear();
    m_matchedSources.clear();
    CSecondaryDialog::OnDestroy();
}

bool CAdvancedEdit::eventFilter(QObject* watched, QEvent* event) {
    // Enter on a suggestion takes it, rather than pressing the default button.
    if (watched == m_pSuggestions && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_suggestions.empty()) {
            UseSuggestion(m_pSuggestions->currentIndex().row());
            return true;
        }
    }
    return CSecondaryDialog::eventFilter(watched, event);
}

void CAdvancedEdit::UseSuggestion(int index) {
    auto* valueBox = qobject_cast<QPlainTextEdit*>(GetDlgItem(ids::kValueBox));
    if (valueBox == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_suggestions.size()) return;
    // Typed over the whole box, so that the box's own undo takes the old text back.
    QTextCursor cursor(valueBox->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(
        widgets::BytesToText(murvo::CodesToTags(m_suggestions[static_cast<std::size_t>(index)].translation)));
    valueBox->setFocus();
    valueBox->moveCursor(QTextCursor::End);
}

void CAdvancedEdit::OnApply() {
    // A box the code page cannot hold keeps the dialog open, so nothing typed is lost.
    if (!UpdateData(TRUE)) return;
    OnOK();
}

void CAdvancedEdit::AddParts(const std::function<void(QBoxLayout& column, const QMargins& besideValueBox)>& add) {
    QDialog* window = Window();
    auto* layout = qobject_cast<QBoxLayout*>(window->layout());
    if (layout == nullptr) return;
    // As wide as the Value box, and as far under the template's controls as they are from its
    // bottom edge.
    const QWidget* client = ClientArea();
    const QRect valueBox = GetDlgItem(ids::kValueBox)->geometry();
    const QRect apply = GetDlgItem(ids::kApply)->geometry();
    add(*layout,
        QMargins(valueBox.left(), 0, client->width() - valueBox.right() - 1, client->height() - apply.bottom() - 1));
    // Taller by the new parts, still centred where the window was placed.
    const int height = window->height();
    layout->activate();
    window->adjustSize();
    window->move(window->x(), window->y() - (window->height() - height) / 2);
}

void CAdvancedEdit::AddPreview() {
    AddParts([this](QBoxLayout& column, const QMargins& besideValueBox) {
        QDialog* window = Window();
        m_pPreview = new widgets::GameTextPreview(window);
        m_pPreview->setMinimumHeight(DialogUnits(window->font()).Y(kPreviewHeight));
        m_pPreview->setPlaceholderText(QStringLiteral("Preview"));
        // Under the template's controls; the height the window gains goes to the Value box.
        auto* row = new QHBoxLayout;
        row->setContentsMargins(besideValueBox);
        row->addWidget(m_pPreview);
        column.addLayout(row, 0);
        column.setStretchFactor(ClientArea(), 1);
    });
}

void CAdvancedEdit::AddReferenceParts() {
    AddParts([this](QBoxLayout& column, const QMargins& besideValueBox) {
        QDialog* window = Window();
        const DialogUnits units(window->font());
        // Above the template's controls: the source as tags, and beside it as the game shows it.
        m_pReferenceBox = new widgets::ByteTextEdit(window, {});
        m_pReferenceBox->setReadOnly(true);
        TakeRoomFromLayout(m_pReferenceBox, units.Y(kReferenceHeight));
        m_pReferencePreview = new widgets::GameTextPreview(window);
        TakeRoomFromLayout(m_pReferencePreview, units.Y(kReferenceHeight));
        m_pReferencePreview->setPlaceholderText(QStringLiteral("Reference preview"));
        auto* referenceLabel = new QLabel(QStringLiteral("&Reference:"), window);
        referenceLabel->setBuddy(m_pReferenceBox);
        auto* texts = new QHBoxLayout;
        texts->setSpacing(units.X(4));
        texts->addWidget(m_pReferenceBox, 1);
        texts->addWidget(m_pReferencePreview, 1);
        auto* above = new QVBoxLayout;
        above->setContentsMargins(besideValueBox.left(), units.Y(7), besideValueBox.right(), 0);
        above->setSpacing(units.Y(1));
        above->addWidget(referenceLabel);
        above->addLayout(texts, 1);
        column.insertLayout(0, above, 1);

        // Under the preview: the suggestions, most alike first, and the button that takes one.
        m_pSuggestions = new QTreeWidget(window);
        m_pSuggestions->setColumnCount(3);
        m_pSuggestions->setHeaderLabels(
            {QStringLiteral("Similarity"), QStringLiteral("Translation"), QStringLiteral("From")});
        m_pSuggestions->setRootIsDecorated(false);
        m_pSuggestions->setUniformRowHeights(true);
        m_pSuggestions->setAllColumnsShowFocus(true);
        m_pSuggestions->setColumnWidth(0, units.X(kSimilarityWidth));
        TakeRoomFromLayout(m_pSuggestions, units.Y(kSuggestionsHeight));
        m_pSuggestions->installEventFilter(this);
        connect(m_pSuggestions, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem* item) { UseSuggestion(m_pSuggestions->indexOfTopLevelItem(item)); });
        auto* suggestionsLabel = new QLabel(QStringLiteral("S&uggestions:"), window);
        suggestionsLabel->setBuddy(m_pSuggestions);
        m_pUseSuggestion = new QPushButton(QStringLiteral("Use &Suggestion"), window);
        m_pUseSuggestion->setAutoDefault(false);
        connect(m_pUseSuggestion, &QPushButton::clicked, this,
                [this] { UseSuggestion(m_pSuggestions->currentIndex().row()); });
        // Ctrl+1 to Ctrl+9 take the suggestion of that place in the list.
        for (int place = 0; place < 9; ++place) {
            auto* take = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(Qt::Key_1 + place)), window);
            connect(take, &QShortcut::activated, this, [this, place] { UseSuggestion(place); });
        }
        m_pMatchedSource = new QLabel(window);
        m_pMatchedSource->setTextFormat(Qt::RichText);
        m_pMatchedSource->setWordWrap(true);
        connect(m_pSuggestions, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
            const int index = item ? m_pSuggestions->indexOfTopLevelItem(item) : -1;
            const bool fromMemory = index >= 0 && static_cast<std::size_t>(index) < m_matchedSources.size() &&
                                    !m_matchedSources[static_cast<std::size_t>(index)].empty();
            m_pMatchedSource->setText(
                fromMemory ? QStringLiteral("Matched source: ") +
                                 QString::fromStdString(m_matchedSources[static_cast<std::size_t>(index)])
                           : QString());
        });
        auto* header = new QHBoxLayout;
        header->addWidget(suggestionsLabel);
        header->addStretch(1);
        header->addWidget(m_pUseSuggestion);
        auto* below = new QVBoxLayout;
        below->setContentsMargins(besideValueBox);
        below->setSpacing(units.Y(1));
        below->addLayout(header);
        below->addWidget(m_pSuggestions, 1);
        below->addWidget(m_pMatchedSource);
        column.addLayout(below, 1);
    });
}

void CAdvancedEdit::ShowReference(const std::string& id) {
    const ReferenceSide side = m_referenceLookup(id);
    m_pReferenceBox->SetText(side.found ? widgets::BytesToText(murvo::CodesToTags(side.source)) : QString());
    m_pReferenceBox->setPlaceholderText(side.found ? QString() : QStringLiteral("Not in the reference table"));
    m_pReferencePreview->ShowValue(side.source, kPreviewBytes);
    m_suggestions = side.suggestions;
    m_matchedSources.assign(m_suggestions.size(), std::string());
    m_pSuggestions->clear();
    m_pMatchedSource->clear();
    for (const murvo::exchange::Suggestion& suggestion : m_suggestions)
        new QTreeWidgetItem(m_pSuggestions, {Percentage(suggestion.similarity),
                                             widgets::BytesToText(murvo::CodesToTags(suggestion.translation)),
                                             QStringLiteral("this table")});
    for (const MemorySuggestion& suggestion : side.memory) {
        murvo::exchange::Suggestion taken;
        taken.similarity = suggestion.score;
        taken.translation = suggestion.translation;
        m_suggestions.push_back(taken);
        m_matchedSources.push_back(suggestion.sourceHtml);
        const QString score = suggestion.machine ? QStringLiteral("MT") : Percentage(suggestion.score);
        const QString origin =
            (suggestion.machine ? QString() : QStringLiteral("memory: ")) + QString::fromStdString(suggestion.origin);
        auto* item = new QTreeWidgetItem(
            m_pSuggestions, {score, widgets::BytesToText(murvo::CodesToTags(suggestion.translation)), origin});
        if (!suggestion.sourceHtml.empty()) item->setToolTip(1, QString::fromStdString(suggestion.sourceHtml));
    }
    if (m_pSuggestions->topLevelItemCount() > 0) m_pSuggestions->setCurrentItem(m_pSuggestions->topLevelItem(0));
    m_pUseSuggestion->setEnabled(!m_suggestions.empty());
}

void CAdvancedEdit::UpdatePreview() {
    const auto* box = qobject_cast<const QPlainTextEdit*>(GetDlgItem(ids::kValueBox));
    if (box == nullptr || m_pPreview == nullptr) return;
    // Enough of the tagged text for the shown bytes and one more, so that a cut is seen. Read
    // character by character, it costs the same however long the text is, and the box is
    // neither laid out nor told of a change (a cursor does one or the other).
    const QTextDocument* document = box->document();
    const int taggedChars =
        std::min(static_cast<int>(murvo::kLongestTagSize * (kPreviewBytes + 2)), document->characterCount() - 1);
    QString tagged(taggedChars, Qt::Uninitialized);
    for (int i = 0; i < taggedChars; ++i) {
        const QChar character = document->characterAt(i);
        const bool lineBreak = character == QChar::ParagraphSeparator || character == QChar::LineSeparator;
        tagged[i] = lineBreak ? QChar(u'\n') : character;
    }
    // A character the table cannot hold is refused when the Value is applied; the preview
    // keeps what it showed.
    const std::optional<std::string> bytes = widgets::TextToBytes(tagged);
    if (!bytes) return;
    m_pPreview->ShowValue(m_bStoredAsTyped ? *bytes : murvo::TagsToCodes(*bytes), kPreviewBytes);
}
