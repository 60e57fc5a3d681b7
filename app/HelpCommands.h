// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Help > Help for the main window: the user guide in the desktop's browser, else in a window of
// its own, made the first time it is needed. Built by the window, which routes the item here.
#include <QPointer>
#include <string>

#include "GuideWindow.h"

class CStringTableDlg;

class HelpCommands {
public:
    explicit HelpCommands(CStringTableDlg& window) : m_window(window) {}

    void OnHelp();
    // The guide's own window; null until the browser could not show the guide.
    GuideWindow* Guide() const { return m_guide; }
    // Where the guide's pages are looked for instead of beside the program; empty: beside it.
    static void SetGuideFolderForTesting(const std::string& folder);

private:
    CStringTableDlg& m_window;
    QPointer<GuideWindow> m_guide;
};
