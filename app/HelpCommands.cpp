// SPDX-License-Identifier: GPL-3.0-or-later
// Help > Help: the user guide, in the desktop's browser, else in a window of its own.
#include "HelpCommands.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "Prompts.h"
#include "StringTableDlg.h"

namespace {

QString& GuideFolderForTesting() {
    static QString folder;
    return folder;
}

// The guide's first page: installed beside the program as the package lays it out
// (/usr/bin/murvoedit, /usr/share/doc/murvoedit/guide), and so in the build tree.
QString GuideIndex() {
    const QString folder = GuideFolderForTesting().isEmpty()
                               ? QCoreApplication::applicationDirPath() + "/../share/doc/murvoedit/guide"
                               : GuideFolderForTesting();
    return QDir::cleanPath(folder + "/index.html");
}

}  // namespace

void HelpCommands::SetGuideFolderForTesting(const std::string& folder) {
    GuideFolderForTesting() = QString::fromStdString(folder);
}

void HelpCommands::OnHelp() {
    const QString index = GuideIndex();
    if (!QFileInfo(index).isFile()) {
        m_window.MessageBox("The user guide is not installed: " + index.toStdString() + " is missing.", {},
                            MB_OK | MB_ICONERROR);
        return;
    }
    const QUrl page = QUrl::fromLocalFile(index);
    if (platform::CurrentPrompts().OpenUrl(m_window.Window(), page)) return;
    if (!m_guide) m_guide = new GuideWindow(m_window.Window());
    m_guide->ShowPage(page);
}
