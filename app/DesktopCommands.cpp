// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopCommands.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "FileFormat.h"
#include "KeyboardShortcutsDialog.h"
#include "Recovery.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "Templates.h"
#include "resource.h"

namespace {

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string FolderOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The question a recovery copy asks at start: when the editor was ended, and what the table
// came from; `following` copies are asked about after it.
std::string RecoveryQuestion(const recovery::Copy& copy, const std::optional<recovery::Source>& source,
                             std::size_t following) {
    const QDateTime endedAt = QDateTime::fromSecsSinceEpoch(std::chrono::system_clock::to_time_t(copy.keptAt));
    const std::string name = source && !source->path.empty() ? source->path : std::string("a table");
    std::string question = "The editor was ended on " + endedAt.toString("yyyy-MM-dd 'at' HH:mm").toStdString() +
                           " while " + name + " had changes that were not saved. They were kept.\n\n";
    if (following > 0) {
        question += following == 1 ? std::string("1 more kept table follows; if you restore this one, it is offered")
                                   : std::to_string(following) +
                                         " more kept tables follow; if you restore this one, they are offered";
        question += " at the next start.\n\n";
    }
    return question + "Restore them?";
}

// Loads `copy` as the table, with the unsaved mark and the file it came from as the current
// file; false when the copy could not be read, which the load has told the user. When that
// file is gone or was changed since, the user hears so and the table has no current file, so
// that it is saved only where the user then chooses.
bool Restore(CStringTableDlg& window, const recovery::Copy& copy, const std::optional<recovery::Source>& source) {
    const std::string path = copy.path.string();
    window.OpenFileAtStart(path);
    settings::RemoveRecentFile(path);
    if (window.Document().File() != path) return false;
    const recovery::Source from = source.value_or(recovery::Source{});
    const std::string change = recovery::SourceChange(from);
    window.TakeAsCurrentFile(change.empty() ? from.path : std::string(), from.gameFormat);
    window.Document().SetModified(true);
    if (!change.empty())
        window.MessageBox(from.path + " " + change +
                              ", so the restored table is not saved over it: choose where it goes with File > Save As.",
                          {}, MB_OK | MB_ICONWARNING);
    return true;
}

void RemoveCopyTelling(CStringTableDlg& window, const recovery::Copy& copy) {
    if (const murvo::Status removed = recovery::RemoveCopy(copy); !removed.ok())
        window.MessageBox(removed.message, {}, MB_OK | MB_ICONERROR);
}

// The kind of file dialog, by what it does and the files it shows, as the settings know it.
std::string DialogKind(const platform::FileDialogRequest& request) {
    const bool game = request.filter.find("Murvo*.bin") != std::string::npos;
    return std::string(request.save ? "save" : "open") + (game ? ".bin" : ".txt");
}

// Shows a file dialog; the folder chosen is where the next dialog of `kind` starts.
std::optional<std::string> ShowRememberingFolder(QWidget* owner, const platform::FileDialogRequest& request,
                                                 const std::string& kind) {
    std::optional<std::string> chosen = platform::CurrentPrompts().FileDialog(owner, request);
    if (chosen) settings::SetLastFolder(kind, FolderOf(*chosen));
    return chosen;
}

bool CarriesUrls(const QMimeData* data) { return data && data->hasUrls() && !data->urls().isEmpty(); }

// Takes whatever names files or places dragged onto the window or any control of it, so that a
// file dropped on an edit box opens instead of its name going into the box; other drags (text)
// reach the controls.
class FileDrops final : public QObject {
public:
    FileDrops(CStringTableDlg& window, QObject* parent) : QObject(parent), window_(window) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDragMoveEvent*>(event);
            if (!CarriesUrls(drag->mimeData())) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!CarriesUrls(drop->mimeData())) return false;
            drop->acceptProposedAction();
            Take(drop->mimeData()->urls());
            return true;
        }
        default: return false;
        }
    }

private:
    void Take(const QList<QUrl>& urls) {
        if (urls.size() > 1) {
            window_.MessageBox("Drop one file at a time.", {}, MB_OK | MB_ICONWARNING);
        } else if (!urls.front().isLocalFile()) {
            window_.MessageBox(urls.front().toDisplayString().toStdString() +
                                   " cannot be opened: only files on this computer can be dropped here.",
                               {}, MB_OK | MB_ICONWARNING);
        } else {
            window_.Desktop().OnDropFile(ToPath(urls.front().toLocalFile()));
        }
    }

    CStringTableDlg& window_;
};

}  // namespace

DesktopCommands::DesktopCommands(CStringTableDlg& window) : m_window(window), m_document(window.Document()) {}

void DesktopCommands::SetUpDesktopWindow() {
    QDialog* window = m_window.Window();
    window->restoreGeometry(settings::MainWindowGeometry());
    window->setAcceptDrops(true);
    TakeFileDrops(*window);
    ShowRecentFiles();
}

void DesktopCommands::KeepWindowPlace() { settings::SetMainWindowGeometry(m_window.Window()->saveGeometry()); }

void DesktopCommands::OnKeyboardShortcuts() {
    KeyboardShortcutsDialog keys(m_window.Window());
    keys.exec();
}

void DesktopCommands::OnFindNextHit() { FindAgain(murvo::SearchDirection::kDown); }

void DesktopCommands::OnFindPreviousHit() { FindAgain(murvo::SearchDirection::kUp); }

void DesktopCommands::FindAgain(murvo::SearchDirection direction) {
    // Searching needs a table, as the Search button does; with no text yet, the window asks for one.
    if (QWidget* search = m_window.GetDlgItem(ids::kSearch); !search || !search->isEnabled()) return;
    if (m_window.m_searchDlg.m_strFind.empty()) m_window.OnSearch();
    else m_window.FindNext(direction);
}

void DesktopCommands::ShowRecentFiles() {
    std::vector<CDialog::PopupItem> items;
    int number = 1;
    for (const std::string& file : settings::RecentFiles()) {
        QString shown = FromPath(file);
        shown.replace('&', "&&");
        items.push_back({"&" + QString::number(number % 10) + " " + shown, ids::kRecentFileFirst + number - 1});
        ++number;
    }
    m_window.SetPopupItems(ids::kRecentFilesMenu, items);
    m_window.EnableMenuItem(ids::kClearRecentFiles, items.empty() ? FALSE : TRUE);
}

void DesktopCommands::OnRecentFile(int index) {
    const std::vector<std::string> files = settings::RecentFiles();
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return;
    const std::string path = files[static_cast<std::size_t>(index)];
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        settings::RemoveRecentFile(path);
        ShowRecentFiles();
        m_window.MessageBox(path + " is no longer there, so it was taken off the recent files.", {},
                            MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_window.ConfirmDiscardChanges()) return;
    m_window.OpenFileAtStart(path);
}

void DesktopCommands::OnClearRecentFiles() {
    settings::ClearRecentFiles();
    ShowRecentFiles();
}

std::optional<std::string> DesktopCommands::ChooseFile(platform::FileDialogRequest request,
                                                       std::string_view saveExtension) {
    const std::string kind = DialogKind(request);
    if (!request.save || m_document.File().empty()) return ChooseFileInLastFolder(std::move(request), kind);
    const std::filesystem::path current(m_document.File());
    request.initialName = (current.parent_path() / current.stem()).string() + std::string(saveExtension);
    return ShowRememberingFolder(m_window.Window(), request, kind);
}

std::optional<std::string> DesktopCommands::ChooseFileInLastFolder(platform::FileDialogRequest request,
                                                                   const std::string& kind) {
    // The same file name as before, in the folder that was chosen last.
    const std::string lastFolder = settings::LastFolder(kind);
    if (!lastFolder.empty()) request.initialName = lastFolder + "/" + FileNameOf(request.initialName);
    return ShowRememberingFolder(m_window.Window(), request, kind);
}

void DesktopCommands::OnDropFile(const std::string& path) {
    if (!murvo::FileFormatOfName(path)) {
        m_window.MessageBox(
            path + " cannot be opened: only game files (.bin) and text files (.txt) can be dropped here.", {},
            MB_OK | MB_ICONWARNING);
        return;
    }
    if (!m_window.ConfirmDiscardChanges()) return;
    m_window.OpenFileAtStart(path);
}

void DesktopCommands::TakeFileDrops(QWidget& area) {
    auto* drops = new FileDrops(m_window, &area);
    area.installEventFilter(drops);
    for (QWidget* control : area.findChildren<QWidget*>())
        if (control->acceptDrops()) control->installEventFilter(drops);
}

bool DesktopCommands::OnEndSession(bool mayAsk) {
    if (mayAsk) {
        if (!m_window.ConfirmDiscardChanges()) return false;
    } else if (m_document.IsModified()) {
        OnEndRequest();
        return true;
    }
    m_window.EndWithoutAsking();
    return true;
}

void DesktopCommands::OnEndRequest() {
    m_window.LongWorks().End();
    if (m_document.IsModified()) {
        const murvo::Status kept =
            recovery::WriteCopy(m_document.Table(), m_document.Count(),
                                {m_document.File(), m_document.IsGameFormat(), m_document.DiskStamp()});
        // Nobody is left to show a window to; the session's log or the terminal gets it.
        if (!kept.ok()) std::cerr << "murvoedit: " << kept.message << '\n';
        // Kept or not, nothing is left to ask about on the way out.
        m_document.SetModified(false);
    }
    // A prompt or dialog that is open ends too, so the editor does not wait for an answer.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (dialog && dialog != m_window.Window() && dialog->isVisible() && dialog->isModal())
            dialog->done(QDialog::Rejected);
    }
    m_window.EndWithoutAsking();
}

void DesktopCommands::OfferRecoveryCopies() {
    std::vector<recovery::Copy> copies;
    if (const murvo::Status found = recovery::FindCopies(copies); !found.ok()) {
        m_window.MessageBox(found.message, {}, MB_OK | MB_ICONWARNING);
        return;
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const recovery::Copy& copy = copies[i];
        const recovery::OfferLock offering(copy);
        if (!offering.Held()) continue;
        const std::optional<recovery::Source> source = recovery::ReadSource(copy);
        const std::size_t following = copies.size() - i - 1;
        if (m_window.MessageBox(RecoveryQuestion(copy, source, following), {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The copies not asked about yet wait for the next start, so one table is restored at a time.
            if (Restore(m_window, copy, source)) {
                RemoveCopyTelling(m_window, copy);
                return;
            }
            m_window.MessageBox(
                copy.path.string() +
                    " stays where it is, so that nothing of it is lost; it is offered again at the next start.",
                {}, MB_OK | MB_ICONWARNING);
            continue;
        }
        RemoveCopyTelling(m_window, copy);
    }
}
