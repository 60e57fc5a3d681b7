// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The filter bar for the main window: the list narrowed to the entries whose ID or Value holds
// a text, or that are untranslated, have problems or are not approved. Built by the window,
// which routes Edit > Filter here; its state boxes follow the document's reference and project.
#include <QObject>
#include <QPointer>

#include "FilterBar.h"

class CStringTableDlg;

class FilterCommands : public QObject {
public:
    explicit FilterCommands(CStringTableDlg& window);

    // Opens the filter bar, or focuses it when open.
    void OnFilter();
    // Clears the filter when it hides `row`, so that the row can be made current in the list.
    void ShowRowThroughFilter(int row);
    // The window is closing: its place is kept without the bar, which the next start does not
    // show.
    void Dismiss();
    // Made at the first OnFilter, a child of the window, which deletes it.
    widgets::FilterBar* Bar() const { return m_bar; }

private:
    // The boxes for the reference's and the project's states show while those are open.
    void ShowStateBoxes();

    CStringTableDlg& m_window;
    QPointer<widgets::FilterBar> m_bar;
};
