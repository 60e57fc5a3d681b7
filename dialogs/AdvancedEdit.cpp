// The Advanced Edit dialog.
#include "AdvancedEdit.h"

#include "Templates.h"

namespace {
constexpr int kIdBox = 1004;
constexpr int kValueBox = 1006;
constexpr int kApplyButton = 1007;
}  // namespace

CAdvancedEdit::CAdvancedEdit(CDialog* parent) : CSecondaryDialog(res::kAdvancedEditDialog, parent) {}

void CAdvancedEdit::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdBox, m_strID);
    DDX_Text(pDX, kValueBox, m_strValue);
}

bool CAdvancedEdit::OnCommand(int id) {
    if (id == kApplyButton) {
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
