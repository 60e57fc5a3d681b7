// The Advanced Edit dialog.
#include "AdvancedEdit.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <algorithm>
#include <optional>

#include "ByteText.h"
#include "DialogBuilder.h"
#include "GameTextPreview.h"
#include "Markup.h"
#include "resource.h"

namespace {

// The preview's height, in dialog units: four lines and a half.
constexpr int kPreviewHeight = 40;

}  // namespace

CAdvancedEdit::CAdvancedEdit(CDialog* parent) : CSecondaryDialog(ids::kAdvancedEditDialog, parent) {
    m_previewTimer.setSingleShot(true);
    connect(&m_previewTimer, &QTimer::timeout, this, [this] {
        if (m_pPreview != nullptr) UpdatePreview();
    });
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
}

void CAdvancedEdit::OnDestroy() {
    m_previewTimer.stop();
    m_pPreview = nullptr;
    CSecondaryDialog::OnDestroy();
}

void CAdvancedEdit::OnApply() {
    // A box the code page cannot hold keeps the dialog open, so nothing typed is lost.
    if (!UpdateData(TRUE)) return;
    OnOK();
}

void CAdvancedEdit::AddPreview() {
    QDialog* window = Window();
    auto* layout = qobject_cast<QBoxLayout*>(window->layout());
    if (layout == nullptr) return;
    m_pPreview = new platform::GameTextPreview(window);
    m_pPreview->setMinimumHeight(DialogUnits(window->font()).Y(kPreviewHeight));
    m_pPreview->setPlaceholderText(QStringLiteral("Preview"));
    // As wide as the Value box, as far under the template's controls as they are from its
    // bottom edge, and sharing any height the window gains with them.
    const QWidget* client = ClientArea();
    const QRect valueBox = GetDlgItem(ids::kValueBox)->geometry();
    const QRect apply = GetDlgItem(ids::kApply)->geometry();
    const int margin = client->height() - apply.bottom() - 1;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(valueBox.left(), 0, client->width() - valueBox.right() - 1, margin);
    row->addWidget(m_pPreview);
    layout->addLayout(row, 1);
    layout->setStretchFactor(ClientArea(), 1);
    // Taller by the preview, still centred where the window was placed.
    const int height = window->height();
    layout->activate();
    window->adjustSize();
    window->move(window->x(), window->y() - (window->height() - height) / 2);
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
    const std::optional<std::string> bytes = platform::TextToBytes(tagged);
    if (!bytes) return;
    m_pPreview->ShowValue(murvo::TagsToCodes(*bytes), kPreviewBytes);
}
