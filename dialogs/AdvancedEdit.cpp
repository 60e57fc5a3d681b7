// The Advanced Edit dialog.
#include "AdvancedEdit.h"

#include "resource.h"

CAdvancedEdit::CAdvancedEdit(CDialog* parent) : CSecondaryDialog(ids::kAdvancedEditDialog, parent) {}

void CAdvancedEdit::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Text(pDX, ids::kIdBox, m_strID);
    DDX_Text(pDX, ids::kValueBox, m_strValue);
}

bool CAdvancedEdit::OnCommand(int id) {
    if (id == ids::kApply) {
        OnApply();
        return true;
    }
    return CSecondaryDialog::OnCommand(id);
}

void CAdvancedEdit::OnApply() {
    // A box the code page cannot hold keeps the dialog open, so nothing typed is lost.
    if (!UpdateData(TRUE)) return;
    OnOK();
}
