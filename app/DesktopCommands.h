// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop's conventions for the main window: the place of the window kept between runs,
// recent files, file dialogs that start where the last one was left, files dropped on the
// window, the keys beyond the menu's (Help > Keyboard Shortcuts, F3), the end of the desktop
// session or an end signal, and the recovery copies those ends leave. Built by the window,
// which routes the items here.
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

#include "Prompts.h"
#include "Search.h"

class CStringTableDlg;
class TableDocument;

class DesktopCommands {
public:
    explicit DesktopCommands(CStringTableDlg& window);

    // At start: the place of the window, the recent files and the drops.
    void SetUpDesktopWindow();
    // The window is closing: its place is kept for the next start.
    void KeepWindowPlace();
    void OnKeyboardShortcuts();
    // F3 and Shift+F3: the last search again, or the search window when there was none yet.
    void OnFindNextHit();
    void OnFindPreviousHit();
    void ShowRecentFiles();
    void OnRecentFile(int index);
    void OnClearRecentFiles();
    // Shows a file dialog that starts where the same kind of dialog was left (a save dialog: at
    // the current file's name with `saveExtension`), and remembers the folder chosen.
    std::optional<std::string> ChooseFile(platform::FileDialogRequest request, std::string_view saveExtension);
    // Shows a file dialog that starts in the folder where the last dialog of `kind` was left, and
    // remembers the folder chosen.
    std::optional<std::string> ChooseFileInLastFolder(platform::FileDialogRequest request, const std::string& kind);
    // A file dropped on the window: a game or text file opens after the unsaved-changes
    // question; anything else is refused with a message.
    void OnDropFile(const std::string& path);
    // Files dropped on `area` or its controls go to OnDropFile instead of into a box as text.
    void TakeFileDrops(QWidget& area);
    // The desktop session is ending: asks about unsaved changes when the session lets it,
    // else keeps them in a recovery copy; true when the window has ended.
    bool OnEndSession(bool mayAsk);
    // Ended from outside (a signal): unsaved changes go to a recovery copy, then the window ends;
    // long work running is cancelled.
    void OnEndRequest();
    // At start: the recovery copies left by editors that were ended are offered, the newest
    // first, until one is restored; each declined copy is removed.
    void OfferRecoveryCopies();

private:
    void FindAgain(murvo::SearchDirection direction);

    CStringTableDlg& m_window;
    TableDocument& m_document;
};
