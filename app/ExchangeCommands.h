// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translators' commands for the main window: export of the open table for a translator's
// tool, import of the translations, and the check against the table of the source language,
// whose results show in a window of their own. Built by the window, which routes the items here.
#include <QPointer>

#include "CheckResultsWindow.h"

class CStringTableDlg;
class TableDocument;

class ExchangeCommands {
public:
    explicit ExchangeCommands(CStringTableDlg& window);

    void OnExport();
    void OnImportTranslations();
    void OnCheckAgainstSource();
    // Made on the first check, a child of the window, which deletes it.
    CheckResultsWindow* CheckResults() const { return m_checkResults; }

private:
    CStringTableDlg& m_window;
    TableDocument& m_document;
    QPointer<CheckResultsWindow> m_checkResults;
};
