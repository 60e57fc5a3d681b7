// SPDX-License-Identifier: GPL-3.0-or-later
// The modeless search window.
#include "SearchDialog.h"

#include "resource.h"

CSearchDialog::CSearchDialog(CDialog* parent) : CSecondaryDialog(ids::kSearchDialog, parent) {}

void CSearchDialog::DoDataExchange(CDataExchange* pDX) {
    CSecondaryDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, ids::kDownRadio, m_nDirection);
    DDX_Text(pDX, ids::kFindBox, m_strFind);
    DDX_Radio(pDX, ids::kIdsRadio, m_nTarget);
}

bool CSearchDialog::OnCommand(int id) {
    switch (id) {
    case ids::kFindNext: OnFindNext(); return true;
    case ids::kCancelSearch: OnCancelSearch(); return true;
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
