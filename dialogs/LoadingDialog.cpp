// SPDX-License-Identifier: GPL-3.0-or-later
#include "LoadingDialog.h"

#include <QDialog>

#include "resource.h"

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
