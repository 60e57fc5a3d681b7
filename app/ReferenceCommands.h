// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reference table for the main window: a table of the source language opened beside the one
// being translated, read only; "N of M translated" below the list while one is open, and F8
// through the rows with problems. Built by the window, which routes View > Reference Table,
// Close Reference, Next and Previous Problem here; follows the document's reference, review
// states and translations.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <string>

class CStringTableDlg;
class TableDocument;

class ReferenceCommands : public QObject {
public:
    explicit ReferenceCommands(CStringTableDlg& window);

    // View > Reference Table: a game file or a line-pair text chosen, then opened as the
    // reference.
    void OnOpenReference();
    // Reads `path` as the reference in place of the one open; a failure leaves everything as it
    // was and says why.
    void OpenReference(const std::string& path);
    void OnCloseReference();
    // F8 and Shift+F8: the next or previous row the list shows that has a problem, wrapping
    // past the last or first; made current as a click does.
    void OnNextProblem();
    void OnPreviousProblem();

    // After a reference opened or closed (and at start): its menu items, the filter's boxes and
    // the progress line.
    void ShowReferenceState();
    void ShowTranslationProgress();
    // The window is closing: its place is kept without the progress line.
    void HideProgressLine();
    // "N of M translated" below the list; null until a reference first opens.
    QLabel* ProgressLine() const { return m_progressLine; }

private:
    void GoToProblem(bool forward);

    CStringTableDlg& m_window;
    TableDocument& m_document;
    QPointer<QLabel> m_progressLine;
};
