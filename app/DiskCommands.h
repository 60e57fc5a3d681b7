// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The document's file on disk for the main window, which other programs and other editors may
// change while it is open here: watched for changes, and marked as open here for other editors
// to see. A save over a change asks first, a change seen on returning to the window offers a
// reload, and a file another editor has open is told of when it is opened. Built by the window;
// follows the document's file.
#include <QObject>
#include <optional>
#include <string>

#include "FileInUse.h"
#include "FileStamp.h"

class CStringTableDlg;
class QFileSystemWatcher;

class DiskCommands : public QObject {
public:
    explicit DiskCommands(CStringTableDlg& window) : m_window(window) {}

    // Once the window is up: the watch, and the check on every return to the window.
    void SetUpFileOnDisk();
    // On returning to the window, or when the watch sees the file change: a change by another
    // program offers a reload, a deletion is told; each change once.
    void CheckFileOnDisk();
    // Before a save to `target`: when it is the document's file and another program changed or
    // deleted it since it was read or saved here, the user chooses to overwrite it, to save
    // under another name, or to cancel.
    enum class DiskAnswer { kGoOn, kSaveAs, kCancel };
    DiskAnswer AskBeforeSavingOver(const std::string& target);

private:
    void WatchCurrentFile();
    // After another file became the document's: the watch follows it, and the user hears when
    // another editor has it open.
    void FollowFileOnDisk();

    CStringTableDlg& m_window;
    QFileSystemWatcher* m_watch = nullptr;
    FileInUse m_inUse;
    // The file as it was when the user was last asked about it (none: deleted), so that one
    // change is asked about once; nothing when not asked since the file was taken.
    std::optional<std::optional<murvo::FileStamp>> m_toldState;
    bool m_checking = false;
};
