// The application object: the main window, run modally; a file named at start opens once the
// window is up.
#include "StringTableApp.h"

#include <QApplication>
#include <QTimer>

#include "Icon.h"
#include "StringTableDlg.h"
#include "resource.h"

int CStringTableApp::InitInstance(const std::string& fileToOpen) {
    // Every window of the program, the secondary dialogs too, carries the editor's icon.
    QApplication::setWindowIcon(platform::LoadIconResource(ids::kMainIcon));
    CStringTableDlg dlg;
    if (!fileToOpen.empty()) QTimer::singleShot(0, &dlg, [&dlg, fileToOpen] { dlg.OpenFileAtStart(fileToOpen); });
    dlg.DoModal();
    return 0;
}
