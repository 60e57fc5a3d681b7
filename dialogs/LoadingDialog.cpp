#include "LoadingDialog.h"

#include "Templates.h"

CLoadingDialog::CLoadingDialog(CDialog* parent) : CSecondaryDialog(res::kLoadingDialog, parent) {}

void CLoadingDialog::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1013, m_progress);
}

void CLoadingDialog::OnDestroy() { m_progress.Detach(); }
