// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open project's languages and its glossary for the main window: File > Project Languages,
// and File > Glossary, which merges TBX and CSV files into the glossary of the project's
// language pair and writes it out again. Built by the window, which routes those items here.
#include <QObject>

class CStringTableDlg;
class TableDocument;

class GlossaryCommands : public QObject {
public:
    explicit GlossaryCommands(CStringTableDlg& window);

    void OnProjectLanguages();
    // The file is read beside the window, with Cancel; the glossary changes only once it is read.
    void OnImportGlossary();
    void OnExportGlossary();

private:
    CStringTableDlg& m_window;
    TableDocument& m_document;
};
