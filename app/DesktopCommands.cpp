// SPDX-License-Identifier: GPL-3.0-or-later
// What a desktop user expects beyond the menu's own commands: the current file and Save to
// Current File, the title naming the file, recent files, remembered folders and window place,
// keys for the last search, drops, and ends by the session or a signal with nothing lost.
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
            window_.OnDropFile(ToPath(urls.front().toLocalFile()));
        }
    }

    CStringTableDlg& window_;
};

}  // namespace

void CStringTableDlg::SetUpDesktopWindow() {
    QDialog* window = Window();
    window->restoreGeometry(settings::MainWindowGeometry());
    window->setAcceptDrops(true);
    TakeFileDrops(*window);
    ShowCurrentFile();
    ShowRecentFiles();
}

void CStringTableDlg::OnDestroy() {
    // The place kept is the window's without the filter bar, which the next start does not show.
    m_filter.Dismiss();
    m_references.HideProgressLine();
    settings::SetMainWindowGeometry(Window()->saveGeometry());
}

void CStringTableDlg::UpdateTitle() {
    QDialog* window = Window();
    if (!window) return;
    const std::string_view caption = res::FindDialogTemplate(ids::kMainDialog)->caption;
    QString title = QString::fromLatin1(caption.data(), static_cast<qsizetype>(caption.size()));
    const std::string& file = m_document.File();
    if (!file.empty()) {
        // "[*]" is where the platform puts its unsaved mark; one in the name itself is doubled.
        title += " - " + FromPath(FileNameOf(file)).replace("[*]", "[*][*]") + "[*]";
    } else if (m_document.IsUntitled()) {
        title += " - Untitled[*]";
    }
    if (const murvo::exchange::ReferenceTable* reference = m_document.Reference())
        title += " (reference: " + FromPath(FileNameOf(reference->File().string())).replace("[*]", "[*][*]") + ")";
    window->setWindowTitle(title);
    window->setWindowFilePath(FromPath(file));
    window->setWindowModified(m_document.IsModified());
}

void CStringTableDlg::ShowCurrentFile() {
    EnableMenuItem(ids::kSaveCurrent, m_document.File().empty() && !m_document.IsUntitled() ? FALSE : TRUE);
    UpdateTitle();
}

void CStringTableDlg::TakeAsCurrentFile(const std::string& path, bool gameFormat) {
    m_document.SetFile(path, gameFormat);
    if (!path.empty()) settings::AddRecentFile(path);
    ShowRecentFiles();
}

void CStringTableDlg::OnSaveCurrent() {
    const std::string file = m_document.File();
    if (file.empty()) {
        if (m_document.IsUntitled()) SaveBinThroughDialog();
        return;
    }
    if (m_document.IsGameFormat()) SaveBinTo(file);
    else SaveTxtTo(file);
}

void CStringTableDlg::OnSaveAs() {
    if (m_document.IsGameFormat()) SaveBinThroughDialog();
    else SaveTxtThroughDialog();
}

void CStringTableDlg::OnKeyboardShortcuts() {
    KeyboardShortcutsDialog keys(Window());
    keys.exec();
}

void CStringTableDlg::OnFindNextHit() { FindAgain(murvo::SearchDirection::kDown); }

void CStringTableDlg::OnFindPreviousHit() { FindAgain(murvo::SearchDirection::kUp); }

void CStringTableDlg::FindAgain(murvo::SearchDirection direction) {
    // Searching needs a table, as the Search button does; with no text yet, the window asks for one.
    if (QWidget* search = GetDlgItem(ids::kSearch); !search || !search->isEnabled()) return;
    if (m_searchDlg.m_strFind.empty()) OnSearch();
    else FindNext(direction);
}

void CStringTableDlg::ShowRecentFiles() {
    std::vector<PopupItem> items;
    int number = 1;
    for (const std::string& file : settings::RecentFiles()) {
        QString shown = FromPath(file);
        shown.replace('&', "&&");
        items.push_back({"&" + QString::number(number % 10) + " " + shown, ids::kRecentFileFirst + number - 1});
        ++number;
    }
    SetPopupItems(ids::kRecentFilesMenu, items);
    EnableMenuItem(ids::kClearRecentFiles, items.empty() ? FALSE : TRUE);
}

void CStringTableDlg::OnRecentFile(int index) {
    const std::vector<std::string> files = settings::RecentFiles();
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return;
    const std::string path = files[static_cast<std::size_t>(index)];
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        settings::RemoveRecentFile(path);
        ShowRecentFiles();
        MessageBox(path + " is no longer there, so it was taken off the recent files.", {}, MB_OK | MB_ICONWARNING);
        return;
    }
    if (!ConfirmDiscardChanges()) return;
    OpenFileAtStart(path);
}

void CStringTableDlg::OnClearRecentFiles() {
    settings::ClearRecentFiles();
    ShowRecentFiles();
}

std::optional<std::string> CStringTableDlg::ChooseFile(platform::FileDialogRequest request,
                                                       std::string_view saveExtension) {
    const std::string kind = DialogKind(request);
    if (!request.save || m_document.File().empty()) return ChooseFileInLastFolder(std::move(request), kind);
    const std::filesystem::path current(m_document.File());
    request.initialName = (current.parent_path() / current.stem()).string() + std::string(saveExtension);
    return ShowRememberingFolder(Window(), request, kind);
}

std::optional<std::string> CStringTableDlg::ChooseFileInLastFolder(platform::FileDialogRequest request,
                                                                   const std::string& kind) {
    // The same file name as before, in the folder that was chosen last.
    const std::string lastFolder = settings::LastFolder(kind);
    if (!lastFolder.empty()) request.initialName = lastFolder + "/" + FileNameOf(request.initialName);
    return ShowRememberingFolder(Window(), request, kind);
}

void CStringTableDlg::OnDropFile(const std::string& path) {
    if (!murvo::FileFormatOfName(path)) {
        MessageBox(path + " cannot be opened: only game files (.bin) and text files (.txt) can be dropped here.", {},
                   MB_OK | MB_ICONWARNING);
        return;
    }
    if (!ConfirmDiscardChanges()) return;
    OpenFileAtStart(path);
}

void CStringTableDlg::TakeFileDrops(QWidget& area) {
    auto* drops = new FileDrops(*this, &area);
    area.installEventFilter(drops);
    for (QWidget* control : area.findChildren<QWidget*>())
        if (control->acceptDrops()) control->installEventFilter(drops);
}

void CStringTableDlg::EndWithoutAsking() { CDialog::OnCancel(); }

bool CStringTableDlg::OnEndSession(bool mayAsk) {
    if (mayAsk) {
        if (!ConfirmDiscardChanges()) return false;
    } else if (m_document.IsModified()) {
        OnEndRequest();
        return true;
    }
    EndWithoutAsking();
    return true;
}

void CStringTableDlg::OnEndRequest() {
    m_bEnding = true;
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
        if (dialog && dialog != Window() && dialog->isVisible() && dialog->isModal()) dialog->done(QDialog::Rejected);
    }
    EndWithoutAsking();
}

void CStringTableDlg::OfferRecoveryCopies() {
    std::vector<recovery::Copy> copies;
    if (const murvo::Status found = recovery::FindCopies(copies); !found.ok()) {
        MessageBox(found.message, {}, MB_OK | MB_ICONWARNING);
        return;
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const recovery::Copy& copy = copies[i];
        const recovery::OfferLock offering(copy);
        if (!offering.Held()) continue;
        const std::optional<recovery::Source> source = recovery::ReadSource(copy);
        const std::size_t following = copies.size() - i - 1;
        if (MessageBox(RecoveryQuestion(copy, source, following), {}, MB_YESNO | MB_ICONQUESTION) == IDYES) {
            // The copies not asked about yet wait for the next start, so one table is restored at a time.
            if (Restore(*this, copy, source)) {
                RemoveCopyTelling(*this, copy);
                return;
            }
            MessageBox(copy.path.string() +
                           " stays where it is, so that nothing of it is lost; it is offered again at the next start.",
                       {}, MB_OK | MB_ICONWARNING);
            continue;
        }
        RemoveCopyTelling(*this, copy);
    }
}
