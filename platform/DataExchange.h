// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dialog data exchange: DoDataExchange binds controls to members with these; UpdateData
// runs it in one direction.
#include <cstdint>
#include <string>

class QWidget;
class CDialog;
class CListCtrl;
class CProgressCtrl;

// The direction and target of one data exchange.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
    QWidget* Control(int id) const;
    // Marks the exchange failed (a text the code page cannot hold); UpdateData returns FALSE.
    void Fail() { m_bFailed = true; }

    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_bFailed = false;
};

void DDX_Control(CDataExchange* pDX, int id, CListCtrl& list);
void DDX_Control(CDataExchange* pDX, int id, CProgressCtrl& progress);
// Edit boxes (single and multi-line) and labels, through the byte-text codec.
void DDX_Text(CDataExchange* pDX, int id, std::string& value);
// Unsigned decimal ("%u").
void DDX_Text(CDataExchange* pDX, int id, std::uint32_t& value);
// The position of the checked button among the radio group that starts at `id`.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
