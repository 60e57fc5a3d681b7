// The modeless search window.
#include "SearchDialog.h"

#include "Templates.h"

namespace {
constexpr int kFindNextButton = 1001;
constexpr int kFindBox = 1009;
constexpr int kDownRadio = 1017;  // first of Down, Up
constexpr int kIdsRadio = 1019;   // first of Search IDs, Search Values
constexpr int kCancelButton = 1020;
}  // namespace

CSearchDialog::CSearchDialog(CDialog* parent) : CSecondaryDialog(res::kSearchDialog, parent) {}

void CSearchDialog::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, kDownRadio, m_nDirection);
    DDX_Text(pDX, kFindBox, m_strFind);
    DDX_Radio(pDX, kIdsRadio, m_nTarget);
}

bool CSearchDialog::OnCommand(int id) {
    switch (id) {
    case kFindNextButton: OnFindNext(); return true;
    case kCancelButton: OnCancelSearch(); return true;
    default: return CSecondaryDialog::OnCommand(id);
    }
}

void CSearchDialog::OnFindNext() {
    // A text the code page cannot hold is refused; searching for the previous one instead
    // would answer a question nobody asked.
    if (!UpdateData(TRUE)) return;
    m_strCommand = "search";
}

void CSearchDialog::OnCancelSearch() { m_strCommand = "cancel"; }
