// SPDX-License-Identifier: GPL-3.0-or-later
#include "FilterCommands.h"

#include <QDialog>
#include <algorithm>
#include <vector>

#include "StringTableDlg.h"

FilterCommands::FilterCommands(CStringTableDlg& window) : m_window(window) {
    for (auto changed : {&TableDocument::referenceChanged, &TableDocument::projectChanged})
        connect(&window.Document(), changed, this, &FilterCommands::ShowStateBoxes);
}

void FilterCommands::OnFilter() {
    QDialog* window = m_window.Window();
    if (window == nullptr) return;
    if (!m_bar) {
        m_bar = new widgets::FilterBar(m_window.m_list, *window, [this](const std::string& message, bool error) {
            if (m_window.Window()) m_window.MessageBox(message, {}, MB_OK | (error ? MB_ICONERROR : MB_ICONWARNING));
        });
        ShowStateBoxes();
        // Made after the window, so its box takes file drops from here.
        m_window.Desktop().TakeFileDrops(*m_bar);
    }
    m_bar->Open();
}

void FilterCommands::ShowStateBoxes() {
    if (!m_bar) return;
    m_bar->SetStateBoxesShown(m_window.Document().Reference() != nullptr);
    m_bar->SetReviewBoxShown(m_window.Document().Project() != nullptr);
}

void FilterCommands::ShowRowThroughFilter(int row) {
    const std::vector<int>* shown = m_window.m_list.FilteredRows();
    if (shown == nullptr || std::binary_search(shown->begin(), shown->end(), row)) return;
    // A row the filter hides cannot be selected in the list, so the filter goes.
    if (m_bar) m_bar->Dismiss();
}

void FilterCommands::Dismiss() {
    if (m_bar) m_bar->Dismiss();
}
