// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The modeless search window. It never calls the main window: its buttons only write the
// command word, which the main window's timer takes.
#include <string>

#include "SecondaryDialog.h"

class CSearchDialog : public CSecondaryDialog {
    Q_OBJECT
public:
    explicit CSearchDialog(CDialog* parent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id) override;
    void OnFindNext();      // button 1001
    void OnCancelSearch();  // button 1020

    std::string m_strCommand;  // "search", "cancel" or empty
    int m_nDirection = 0;      // 0 Down, 1 Up
    std::string m_strFind;
    int m_nTarget = 0;  // 0 IDs, 1 Values
};
