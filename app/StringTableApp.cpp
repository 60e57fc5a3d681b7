// The application object: the main window, run modally; a file named at start opens once the
// window is up.
#include "StringTableApp.h"

#include <QTimer>

#include "StringTableDlg.h"

int CStringTableApp::InitInstance(const std::string& fileToOpen) {
    CStringTableDlg dlg;
    if (!fileToOpen.empty())
        QTimer::singleShot(0, &dlg, [&dlg, fileToOpen] { dlg.OpenFileAtStart(fileToOpen); });
    dlg.DoModal();
    return 0;
}
