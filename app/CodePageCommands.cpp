// SPDX-License-Identifier: GPL-3.0-or-later
// View > Code Page: the code page the table's bytes show through and typed characters are read
// back through, remembered between runs. Changing it changes no byte of the table.
#include <QAction>
#include <QActionGroup>
#include <QDialog>
#include <algorithm>
#include <string>
#include <vector>

#include "ByteText.h"
#include "CodePage.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "StringTableModel.h"
#include "Templates.h"
#include "resource.h"

using murvo::Status;
namespace exchange = murvo::exchange;

namespace {

// Checks the View > Code Page item of `name`, which unchecks the others.
void CheckCodePageItem(const CDialog& window, std::string_view name) {
    for (int i = 0; i < ids::kCodePageCount; ++i)
        if (QAction* item = window.MenuItem(ids::kCodePageFirst + i); item && res::CodePageOfItem(i) == name)
            item->setChecked(true);
}

bool Available(std::string_view name) {
    const std::vector<std::string>& names = exchange::CodePage::Names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void CStringTableDlg::SetUpCodePage() {
    // One item checked at a time; a code page this system cannot convert is not offered.
    auto* items = new QActionGroup(Window());
    for (int i = 0; i < ids::kCodePageCount; ++i) {
        QAction* item = MenuItem(ids::kCodePageFirst + i);
        if (!item) continue;
        item->setCheckable(true);
        item->setVisible(Available(res::CodePageOfItem(i)));
        items->addAction(item);
    }
    exchange::CodePage remembered;
    if (!exchange::CodePage::Open(settings::CodePageName(), remembered).ok()) remembered = exchange::CodePage();
    ShowThroughCodePage(remembered);
}

void CStringTableDlg::OnCodePage(int index) {
    // The click has checked the item already; a code page not taken leaves the one in use checked.
    const auto keepCurrent = [this] { CheckCodePageItem(*this, m_document.CodePage().Name()); };
    exchange::CodePage chosen;
    if (Status opened = exchange::CodePage::Open(res::CodePageOfItem(index), chosen); !opened.ok()) {
        MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        keepCurrent();
        return;
    }
    // The boxes' texts as bytes, read through the code page they were typed in. The search
    // window's box keeps its own: what it holds need not be what was searched for last.
    std::string searchText;
    CDataExchange readSearch(&m_searchDlg, true);
    DDX_Text(&readSearch, ids::kFindBox, searchText);
    if (!UpdateData(TRUE) || readSearch.m_bFailed) {
        keepCurrent();
        return;
    }

    ShowThroughCodePage(chosen);
    CDataExchange showSearch(&m_searchDlg, false);
    DDX_Text(&showSearch, ids::kFindBox, searchText);
    settings::SetCodePageName(chosen.Name());
}

void CStringTableDlg::ShowThroughCodePage(const exchange::CodePage& codePage) {
    m_document.SetCodePage(codePage);
    // The boxes and the list convert through it.
    widgets::UseCodePage(codePage);
    CheckCodePageItem(*this, codePage.Name());
    m_list.Model()->ShownTextsChanged();
    UpdateData(FALSE);
}
