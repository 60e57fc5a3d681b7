// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: the main window, run modally; once it is up, the recovery copies
// left by editors that were ended are offered, or else a file named at start opens. The end
// of the desktop session and the end signals are ways out too.
#include "StringTableApp.h"

#include <QApplication>
#include <QFile>
#include <QSessionManager>
#include <QTimer>

#include "Icon.h"
#include "Recovery.h"
#include "StringTableDlg.h"
#include "resource.h"

int CStringTableApp::InitInstance(const std::string& fileToOpen) {
    // Every window of the program, the secondary dialogs too, carries the editor's icon.
    QApplication::setWindowIcon(platform::LoadIconResource(ids::kMainIcon));
    CStringTableDlg dlg;
    QTimer::singleShot(0, &dlg, [&dlg, fileToOpen] {
        dlg.Desktop().OfferRecoveryCopies();
        if (!fileToOpen.empty() && dlg.Document().File().empty() && !dlg.Document().IsModified())
            dlg.OpenFileAtStart(fileToOpen);
    });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &dlg, [&dlg](QSessionManager& session) {
        if (!dlg.Desktop().OnEndSession(session.allowsInteraction())) session.cancel();
        session.release();
    });
    const recovery::EndSignalWatch endSignals([&dlg] { dlg.Desktop().OnEndRequest(); });
    dlg.DoModal();
    return 0;
}

std::string CStringTableApp::ExePath() {
    return QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

std::string CStringTableApp::ExeDir() {
    const std::string path = ExePath();
    return path.substr(0, path.find_last_of('/') + 1);
}
