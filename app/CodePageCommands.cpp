// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePageCommands.h"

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

void CodePageCommands::SetUpCodePage() {
    // One item checked at a time; a code page this system cannot convert is not offered.
    auto* items = new QActionGroup(m_window.Window());
    for (int i = 0; i < ids::kCodePageCount; ++i) {
        QAction* item = m_window.MenuItem(ids::kCodePageFirst + i);
        if (!item) continue;
        item->setCheckable(true);
        item->setVisible(Available(res::CodePageOfItem(i)));
        items->addAction(item);
    }
    exchange::CodePage remembered;
    if (!exchange::CodePage::Open(settings::CodePageName(), remembered).ok()) remembered = exchange::CodePage();
    ShowThroughCodePage(remembered);
}

void CodePageCommands::OnCodePage(int index) {
    // The click has checked the item already; a code page not taken leaves the one in use checked.
    const auto keepCurrent = [this] { CheckCodePageItem(m_window, m_window.Document().CodePage().Name()); };
    exchange::CodePage chosen;
    if (Status opened = exchange::CodePage::Open(res::CodePageOfItem(index), chosen); !opened.ok()) {
        m_window.MessageBox(opened.message, {}, MB_OK | MB_ICONERROR);
        keepCurrent();
        return;
    }
    // The boxes' texts as bytes, read through the code page they were typed in. The search
    // window's box keeps its own: what it holds need not be what was searched for last.
    std::string searchText;
    CDataExchange readSearch(&m_window.m_searchDlg, true);
    DDX_Text(&readSearch, ids::kFindBox, searchText);
    if (!m_window.UpdateData(TRUE) || readSearch.m_bFailed) {
        keepCurrent();
        return;
    }

    ShowThroughCodePage(chosen);
    CDataExchange showSearch(&m_window.m_searchDlg, false);
    DDX_Text(&showSearch, ids::kFindBox, searchText);
    settings::SetCodePageName(chosen.Name());
}

void CodePageCommands::ShowThroughCodePage(const exchange::CodePage& codePage) {
    m_window.Document().SetCodePage(codePage);
    // The boxes and the list convert through it.
    widgets::UseCodePage(codePage);
    CheckCodePageItem(m_window, codePage.Name());
    m_window.m_list.Model()->ShownTextsChanged();
    m_window.UpdateData(FALSE);
}
