// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seam for every modal prompt, message boxes and file dialogs, and for handing a page to the
// desktop's browser. The Qt implementation shows real dialogs; tests install one that answers
// from a script.
#include <QString>
#include <QUrl>
#include <optional>
#include <string>

#include "WinTypes.h"

class QWidget;

namespace platform {

struct FileDialogRequest {
    bool save = false;
    // The framework's filter form: "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|".
    std::string filter;
    std::string initialName;
    // Ask before replacing an existing file (save dialogs).
    bool confirmOverwrite = true;
    // The dialog's title; empty for the toolkit's own ("Open", "Save As").
    std::string title;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    // Returns IDOK, IDCANCEL, IDYES or IDNO as the framework's message box does. The text and
    // caption are UTF-8 (the program's own messages, file names; a text that is not UTF-8 shows
    // in the table's code page). With
    // MB_YESNOCANCEL the buttons read Save, Discard and Cancel (IDYES, IDNO, IDCANCEL), with MB_YESNO
    // Yes and No, with MB_OVERWRITESAVEASCANCEL Overwrite, Save As... and Cancel (IDYES, IDNO,
    // IDCANCEL); each with its mnemonic.
    virtual int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // The chosen file's full path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> FileDialog(QWidget* owner, const FileDialogRequest& request) = 0;
    // Opens `url` in the desktop's browser; false when there is none to open it. Prompts that
    // know no desktop have none.
    virtual bool OpenUrl(QWidget* owner, const QUrl& url) {
        (void)owner;
        (void)url;
        return false;
    }
};

// The prompts in use; the Qt dialogs unless a test installed others.
Prompts& CurrentPrompts();
// Installs `prompts` (not owned); nullptr goes back to the Qt dialogs.
void InstallPrompts(Prompts* prompts);

// "A (*.a)|*.a|B|*.*|" to Qt's "A (*.a) (*.a);;B (*)": each description keeps its own text
// and gets Qt's patterns after it ("*.*" becomes "*", so files without a dot show too); the
// dialog hides the added patterns.
QString QtFilterFromFrameworkFilter(const std::string& filter);

// The application's name: the executable's file name without its extension.
std::string AfxGetAppName();

}  // namespace platform
