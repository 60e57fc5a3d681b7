#include "LoadingDialog.h"

#include "resource.h"

CLoadingDialog::CLoadingDialog(CDialog* parent) : CSecondaryDialog(ids::kLoadingDialog, parent) {}

void CLoadingDialog::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Control(pDX, ids::kProgress, m_progress);
}

void CLoadingDialog::OnDestroy() { m_progress.Detach(); }
