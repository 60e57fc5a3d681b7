// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog data exchange: controls and members meet here, in both directions, while the
// window's own change notifications are ignored.
#include "DataExchange.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTableView>
#include <QTextDocument>

#include "ByteLineEdit.h"
#include "ByteText.h"
#include "ByteTextInput.h"
#include "Dialog.h"
#include "ListCtrl.h"
#include "ProgressCtrl.h"

namespace {

// The text a control shows, whatever its kind.
QString ControlText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const widgets::ByteLineEdit*>(control)) return edit->text();
    if (const auto* multi = qobject_cast<const QPlainTextEdit*>(control)) {
        // The raw text keeps no-break spaces, which toPlainText turns into spaces.
        QString text = multi->document()->toRawText();
        // The document separates blocks with U+2029 and lines within a block with U+2028. The code
        // page has neither, so without this a text of several lines could not be turned into
        // bytes.
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return text;
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(control)) return group->title();
    return {};
}

void SetControlText(QWidget* control, const QString& text) {
    // A `ByteTextEdit` is also a `QPlainTextEdit`, so it has to be asked for first. A control of
    // no listed kind is left unchanged.
    if (auto* edit = qobject_cast<widgets::ByteLineEdit*>(control)) edit->setText(text);
    else if (auto* bytes = qobject_cast<widgets::ByteTextEdit*>(control)) bytes->SetText(text);
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) multi->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control)) group->setTitle(text);
}

}  // namespace

// Null for an id the window does not have; the DDX functions then leave both the control and the
// member alone.
QWidget* CDataExchange::Control(int id) const { return m_pDlgWnd->GetDlgItem(id); }

void DDX_Control(CDataExchange* pDX, int id, CListCtrl& list) {
    auto* view = qobject_cast<QTableView*>(pDX->Control(id));
    CDialog* dialog = pDX->m_pDlgWnd;
    // Binds in both directions of the exchange, and runs again at each one, so it attaches only
    // when the view is another, as after the window was rebuilt. The handler captures the dialog
    // and not `pDX`, which lives only as long as one `UpdateData` call.
    if (view && list.View() != view) list.Attach(view, [dialog, id] { dialog->OnListClick(id); });
}

void DDX_Control(CDataExchange* pDX, int id, CProgressCtrl& progress) {
    auto* bar = qobject_cast<QProgressBar*>(pDX->Control(id));
    if (bar && progress.Bar() != bar) progress.Attach(bar);
}

void DDX_Text(CDataExchange* pDX, int id, std::string& value) {
    QWidget* control = pDX->Control(id);
    if (!control) return;
    const QString shown = ControlText(control);
    if (!pDX->m_bSaveAndValidate) {
        // Replaced only when different, so the caret and the selection stay otherwise.
        if (widgets::TextToBytes(shown) != value) SetControlText(control, widgets::BytesToText(value));
        return;
    }
    std::optional<std::string> bytes = widgets::TextToBytes(shown);
    if (!bytes) {
        pDX->m_pDlgWnd->MessageBox(widgets::RefusalMessage(widgets::FirstUnencodableCharacter(shown)), {},
                                   MB_OK | MB_ICONWARNING);
        // The member keeps its old value, and `OnOK` leaves the dialog open because `UpdateData`
        // returns FALSE. The exchange itself goes on: later DDX calls still run and store their
        // members.
        pDX->Fail();
        return;
    }
    value = std::move(*bytes);
}

void DDX_Text(CDataExchange* pDX, int id, std::uint32_t& value) {
    QWidget* control = pDX->Control(id);
    if (!control) return;
    if (!pDX->m_bSaveAndValidate) {
        const QString text = QString::number(value);
        if (ControlText(control) != text) SetControlText(control, text);
        return;
    }
    bool ok = false;
    const uint parsed = ControlText(control).trimmed().toUInt(&ok);
    // " 42 " stores 42. An empty text, "-1", "12x" or a number above 4294967295 leaves the member
    // as it was, without failing the exchange.
    if (ok) value = parsed;
}

void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    auto* first = qobject_cast<QRadioButton*>(pDX->Control(id));
    QButtonGroup* buttons = first ? first->group() : nullptr;
    if (!buttons) return;
    // The buttons of the group the window was built with, from `id` on, in tab order.
    const QList<QAbstractButton*> all = buttons->buttons();
    // Positions count from `id`, not from the group's first button: with buttons A, B, C and `id`
    // naming B, a checked C gives 1.
    const QList<QAbstractButton*> group = all.mid(all.indexOf(first));
    if (pDX->m_bSaveAndValidate) {
        // Stays -1 when no button from `id` on is checked.
        value = -1;
        for (qsizetype i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) value = static_cast<int>(i);
        return;
    }
    const bool exclusive = buttons->exclusive();
    buttons->setExclusive(false);  // lets every button go off for -1
    // A value outside the group, such as -1, matches no position and switches every button from
    // `id` on off. The group's own exclusive setting is put back afterwards.
    for (qsizetype i = 0; i < group.size(); ++i) group[i]->setChecked(i == value);
    buttons->setExclusive(exclusive);
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!window_) return FALSE;
    CDataExchange exchange(this, saveAndValidate != FALSE);
    // A depth and not a flag, so that an exchange started within another does not end the outer
    // one's state when it returns.
    ++exchangeDepth_;
    DoDataExchange(&exchange);
    --exchangeDepth_;
    return exchange.m_bFailed ? FALSE : TRUE;
}

// A dialog without its own override exchanges nothing, so `UpdateData` succeeds as long as the
// window exists and `OnOK` goes on to close it.
void CDialog::DoDataExchange(CDataExchange*) {}
