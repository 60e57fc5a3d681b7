// SPDX-License-Identifier: GPL-3.0-or-later
// The document's file on disk, which other programs and other editors may change while it is
// open here: a save over a change asks first, a change seen on returning to the window offers
// a reload, and a file another editor has open is told of when it is opened.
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
    ActivationWatch(CStringTableDlg& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) window_.CheckFileOnDisk();
        return false;
    }

private:
    CStringTableDlg& window_;
};

}  // namespace

void CStringTableDlg::SetUpFileOnDisk() {
    m_fileWatch = new QFileSystemWatcher(this);
    // A file replaced by a rename is no longer watched: the new one is, from then on. The watch
    // can miss a change, so the activation and the save look at the disk themselves too.
    connect(m_fileWatch, &QFileSystemWatcher::fileChanged, this, [this](const QString&) {
        WatchCurrentFile();
        if (Window() && Window()->isActiveWindow()) QTimer::singleShot(0, this, [this] { CheckFileOnDisk(); });
    });
    connect(&m_document, &TableDocument::fileChanged, this, [this] { FollowFileOnDisk(); });
    Window()->installEventFilter(new ActivationWatch(*this, Window()));
}

void CStringTableDlg::WatchCurrentFile() {
    const QString file = FromPath(m_document.File());
    const QStringList watched = m_fileWatch->files();
    if (watched.size() == 1 && watched.front() == file) return;
    if (!watched.isEmpty()) m_fileWatch->removePaths(watched);
    if (!file.isEmpty() && std::filesystem::exists(m_document.File())) m_fileWatch->addPath(file);
}

void CStringTableDlg::FollowFileOnDisk() {
    m_toldDiskState.reset();
    WatchCurrentFile();
    const std::string& file = m_document.File();
    if (!m_fileInUse.Take(file, EditorsSharedFolder())) return;
    MessageBox(FileNameOf(file) +
                   " is open in another MurvoEdit window too. What one of them saves replaces what the other "
                   "saved; each asks before saving over a change it did not read.",
               {}, MB_OK | MB_ICONINFORMATION);
}

void CStringTableDlg::CheckFileOnDisk() {
    const std::string file = m_document.File();
    if (m_checkingDisk || file.empty() || !Window() || !Window()->isVisible()) return;
    const std::optional<murvo::FileStamp> now = murvo::StampOf(file);
    if (now == m_document.DiskStamp() || m_toldDiskState == now) return;
    m_toldDiskState = now;
    m_checkingDisk = true;
    const std::string name = FileNameOf(file);
    if (!now) {
        MessageBox(name + " was deleted by another program.\n\nThe table stays open here; save it to keep it.", {},
                   MB_OK | MB_ICONWARNING);
    } else {
        std::string question = name + " was changed by another program.\n\nReload it?";
        if (m_document.IsModified()) question += " The changes made here would be lost.";
        if (MessageBox(question, {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            if (m_document.IsGameFormat()) OpenGameFile(file);
            else OpenTextFile(file);
        }
    }
    m_checkingDisk = false;
}

CStringTableDlg::DiskAnswer CStringTableDlg::AskBeforeSavingOver(const std::string& target) {
    const std::string& file = m_document.File();
    if (file.empty() || !NamesSameFile(target, file)) return DiskAnswer::kGoOn;
    const std::optional<murvo::FileStamp> now = murvo::StampOf(file);
    if (now == m_document.DiskStamp()) return DiskAnswer::kGoOn;
    const std::string what = now ? " was changed by another program since it was opened."
                                 : " was deleted by another program since it was opened.";
    const int answer =
        MessageBox(FileNameOf(file) + what +
                       "\n\nOverwrite it with this table, save the table under another name, or cancel the save?",
                   {}, MB_OVERWRITESAVEASCANCEL | MB_ICONWARNING);
    if (answer == IDYES) return DiskAnswer::kGoOn;
    return answer == IDNO ? DiskAnswer::kSaveAs : DiskAnswer::kCancel;
}
