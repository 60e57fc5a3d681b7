// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingDialog.h"

#include <QBoxLayout>
#include <QDialog>
#include <QPushButton>

#include "resource.h"

// Ties a progress bar to a dialog's window: DoDataExchange binds m_progress to the bar's control,
// and OnDestroy detaches it. OfferCancel adds to a window that is already made, so it has to be
// called again after each creation.
CLoadingDialog::CLoadingDialog(CDialog* parent) : CSecondaryDialog(ids::kLoadingDialog, parent) {}

BOOL CLoadingDialog::OnInitDialog() {
    const BOOL result = CSecondaryDialog::OnInitDialog();
    Window()->setObjectName(QLatin1String(kWindowName));
    return result;
}

void CLoadingDialog::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Control(pDX, ids::kProgress, m_progress);
}

void CLoadingDialog::OnDestroy() { m_progress.Detach(); }

void CLoadingDialog::OfferCancel(std::function<void()> onCancel) {
    QDialog* window = Window();
    auto* layout = window ? qobject_cast<QBoxLayout*>(window->layout()) : nullptr;
    // With no window, or one not laid out in a box layout, no button is added and `onCancel` is
    // dropped.
    if (!layout) return;
    auto* cancel = new QPushButton(QObject::tr("&Cancel"), window);
    cancel->setObjectName(QLatin1String(kCancelName));
    // Below the bar, at the right, as a dialog's buttons are.
    constexpr int kMargin = 6;
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    row->addStretch();
    row->addWidget(cancel);
    layout->addLayout(row);
    QObject::connect(cancel, &QPushButton::clicked, window, std::move(onCancel));
    cancel->setFocus();
    // The new row has to be laid out before adjustSize can make room for it.
    layout->activate();
    window->adjustSize();
}
