// SPDX-License-Identifier: GPL-3.0-or-later
#include "DiskCommands.h"

#include <QDialog>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QTimer>
#include <filesystem>

#include "FileStamp.h"
#include "StringTableDlg.h"
#include "WorkFile.h"

namespace {

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

QString FromPath(const std::string& path) { return QString::fromStdString(path); }

// Hands the main window's activations to the check of its file.
class ActivationWatch final : public QObject {
public:
    ActivationWatch(DiskCommands& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) window_.CheckFileOnDisk();
        // Returning false lets the activation go on to the window as usual.
        return false;
    }

private:
    DiskCommands& window_;
};

}  // namespace

// Needs the window to exist already. The watcher is made before the document's signal is
// connected, because FollowFileOnDisk uses it without a null check.
void DiskCommands::SetUpFileOnDisk() {
    m_watch = new QFileSystemWatcher(this);
    // A file replaced by a rename is no longer watched: the new one is, from then on. The watch
    // can miss a change, so the activation and the save look at the disk themselves too.
    connect(m_watch, &QFileSystemWatcher::fileChanged, this, [this](const QString&) {
        WatchCurrentFile();
        // While the window is inactive nothing is asked; its next activation runs the check. The
        // zero timer puts the check off until this handler has returned, since the check can open
        // a message box.
        if (m_window.Window() && m_window.Window()->isActiveWindow())
            QTimer::singleShot(0, this, [this] { CheckFileOnDisk(); });
    });
    connect(&m_window.Document(), &TableDocument::fileChanged, this, [this] { FollowFileOnDisk(); });
    m_window.Window()->installEventFilter(new ActivationWatch(*this, m_window.Window()));
}

void DiskCommands::WatchCurrentFile() {
    const QString file = FromPath(m_window.Document().File());
    const QStringList watched = m_watch->files();
    // Already watching just this file, so nothing is to be done. After a replacement the list is
    // empty instead, and the path is added again below.
    if (watched.size() == 1 && watched.front() == file) return;
    if (!watched.isEmpty()) m_watch->removePaths(watched);
    // A path with no file behind it cannot be watched, so it stays unwatched until a later call
    // finds the file.
    if (!file.isEmpty() && std::filesystem::exists(m_window.Document().File())) m_watch->addPath(file);
}

void DiskCommands::FollowFileOnDisk() {
    // What was told about the previous file must not silence a change to the new one.
    m_toldState.reset();
    WatchCurrentFile();
    const std::string& file = m_window.Document().File();
    if (!m_inUse.Take(file, EditorsSharedFolder())) return;
    m_window.MessageBox(FileNameOf(file) +
                            " is open in another MurvoEdit window too. What one of them saves replaces what the other "
                            "saved; each asks before saving over a change it did not read.",
                        {}, MB_OK | MB_ICONINFORMATION);
}

void DiskCommands::CheckFileOnDisk() {
    // A copy, not a reference: the name is still needed while a reload below may set the
    // document's file anew.
    const std::string file = m_window.Document().File();
    if (m_checking || file.empty() || !m_window.Window() || !m_window.Window()->isVisible()) return;
    const std::optional<murvo::FileStamp> now = murvo::StampOf(file);
    if (now == m_window.Document().DiskStamp() || m_toldState == now) return;
    m_toldState = now;
    // A message box runs its own event loop, and closing it can activate the window again. Without
    // this flag that activation would start a second check inside the first.
    m_checking = true;
    const std::string name = FileNameOf(file);
    if (!now) {
        m_window.MessageBox(name + " was deleted by another program.\n\nThe table stays open here; save it to keep it.",
                            {}, MB_OK | MB_ICONWARNING);
    } else {
        std::string question = name + " was changed by another program.\n\nReload it?";
        if (m_window.Document().IsModified()) question += " The changes made here would be lost.";
        // Declining leaves the document's stamp as it was, so AskBeforeSavingOver still asks
        // before a later save over this change.
        if (m_window.MessageBox(question, {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The format the document was read in picks the reader, not the ending of the file's
            // name.
            if (m_window.Document().IsGameFormat()) m_window.OpenGameFile(file);
            else m_window.OpenTextFile(file);
        }
    }
    m_checking = false;
}

DiskCommands::DiskAnswer DiskCommands::AskBeforeSavingOver(const std::string& target) {
    const std::string& file = m_window.Document().File();
    if (file.empty() || !NamesSameFile(target, file)) return DiskAnswer::kGoOn;
    // The disk is looked at afresh and m_toldState is not consulted, so a change the user was
    // already told of still counts here.
    const std::optional<murvo::FileStamp> now = murvo::StampOf(file);
    if (now == m_window.Document().DiskStamp()) return DiskAnswer::kGoOn;
    const std::string what = now ? " was changed by another program since it was opened."
                                 : " was deleted by another program since it was opened.";
    const int answer = m_window.MessageBox(
        FileNameOf(file) + what +
            "\n\nOverwrite it with this table, save the table under another name, or cancel the save?",
        {}, MB_OVERWRITESAVEASCANCEL | MB_ICONWARNING);
    // Yes stands for overwriting and No for saving under another name; any other answer cancels
    // the save.
    if (answer == IDYES) return DiskAnswer::kGoOn;
    return answer == IDNO ? DiskAnswer::kSaveAs : DiskAnswer::kCancel;
}
