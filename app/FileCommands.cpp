// Opening and saving: the work file, the loads through it, and the save commands.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

#include "AsciiCase.h"
#include "AtomicFile.h"
#include "FileFormat.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "Prompts.h"
#include "StringTableDlg.h"
#include "TableProblems.h"
#include "resource.h"

namespace {

constexpr const char* kGameFilter = "Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|";
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr std::string_view kGameFileName = "MurvoEnglish.bin";
constexpr std::string_view kWorkFileName = "temp.txt";
// The controls a load enables, in this order.
constexpr int kEnabledByLoad[] = {ids::kSearch, ids::kAdd, ids::kIdBox, ids::kValueBox, ids::kList, ids::kDelete};

std::string& WorkFolderOverride() {
    static std::string folder;
    return folder;
}

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string WithExtension(const std::string& path, std::string_view extension) {
    return murvo::EndsWithIgnoringCase(path, extension) ? path : path + std::string(extension);
}

bool FolderIsWritable(const std::string& folder) {
    QTemporaryFile probe(FromPath(folder) + "murvo-probe-XXXXXX");
    return probe.open();
}

// Where the open dialog for a game file starts: the game's own folder on Windows, the same
// folder in a Wine prefix elsewhere, else the user's home folder.
std::string GameFileInitialName() {
    const std::string windowsFolder = "C:\\Program Files\\Brannox\\Bin";
    std::error_code error;
    if (std::filesystem::is_directory(windowsFolder, error)) return windowsFolder + "\\" + std::string(kGameFileName);

    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty()) prefix = QDir::homePath() + "/.wine";
    const QString wineFolder = prefix + "/drive_c/Program Files/Brannox/Bin";
    const QString folder = QFileInfo(wineFolder).isDir() ? wineFolder : QDir::homePath();
    return ToPath(folder) + "/" + std::string(kGameFileName);
}

void ReportFailure(CDialog& window, const std::string& message) {
    window.MessageBox(message, {}, MB_OK | MB_ICONERROR);
}

// A failure at the work file names only the work file, so the message also says which file
// the command was for.
std::string NamingChosenFile(const char* failed, const std::string& chosen, const std::string& message) {
    if (message.find(chosen) != std::string::npos) return message;
    return std::string(failed) + " " + chosen + ".\n\n" + message;
}

std::optional<std::string> ChooseFileToOpen(CDialog& window, const char* filter, std::string initialName) {
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = filter;
    request.initialName = std::move(initialName);
    request.confirmOverwrite = false;
    return platform::CurrentPrompts().FileDialog(window.Window(), request);
}

// The path a save goes to: the chosen name with `extension` added when it lacks it. The
// dialog asked about the name as chosen; a different existing file is asked about here.
std::optional<std::string> ChooseSaveTarget(CDialog& window, const char* filter, std::string_view extension) {
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = filter;
    request.confirmOverwrite = true;
    const std::optional<std::string> chosen = platform::CurrentPrompts().FileDialog(window.Window(), request);
    if (!chosen) return std::nullopt;

    std::string target = WithExtension(*chosen, extension);
    std::error_code error;
    if (target != *chosen && std::filesystem::exists(target, error)) {
        const int answer = window.MessageBox(target + " already exists.\n\nDo you want to replace it?", {},
                                             MB_OKCANCEL | MB_ICONWARNING);
        if (answer != IDOK) return std::nullopt;
    }
    return target;
}

}  // namespace

std::string CStringTableDlg::FallbackWorkFile() {
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataFolder);
    return ToPath(dataFolder) + "/" + std::string(kWorkFileName);
}

std::string CStringTableDlg::ChooseWorkFile(const std::string& exeDir) {
    if (FolderIsWritable(exeDir)) return exeDir + std::string(kWorkFileName);
    return FallbackWorkFile();
}

bool CStringTableDlg::MoveWorkFileAfterFailure() {
    const std::string folder = m_strWorkFile.substr(0, m_strWorkFile.find_last_of('/') + 1);
    if (FolderIsWritable(folder)) return false;
    const std::string fallback = FallbackWorkFile();
    const std::string fallbackFolder = fallback.substr(0, fallback.find_last_of('/') + 1);
    if (fallback == m_strWorkFile || !FolderIsWritable(fallbackFolder)) return false;
    m_strWorkFile = fallback;
    m_fileHandling.m_strWorkFile = m_strWorkFile;
    MessageBox("The work file's folder " + folder + " can no longer be written.\n\nMurvoEdit keeps its work file in " +
                   fallbackFolder + " from now on.",
               {}, MB_OK | MB_ICONINFORMATION);
    return true;
}

void CStringTableDlg::SetWorkFolderForTesting(const std::string& folder) { WorkFolderOverride() = folder; }

void CStringTableDlg::InitWorkFileAndList() {
    m_strExePath = ToPath(QCoreApplication::applicationFilePath());
    m_strExeDir = m_strExePath.substr(0, m_strExePath.find_last_of('/') + 1);
    m_strWorkFile = WorkFolderOverride().empty() ? ChooseWorkFile(m_strExeDir)
                                                 : WorkFolderOverride() + "/" + std::string(kWorkFileName);

    m_list.InsertColumn(0, "ID", 150);
    m_list.InsertColumn(1, "Value", 315);
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                            LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT);
}

void CStringTableDlg::LoadWorkFile() { LoadWorkFileFrom(m_strWorkFile); }

bool CStringTableDlg::LoadWorkFileFrom(const std::string& shownName) {
    // The file is read in blocks, once to count its lines and once to load them, so that a
    // large table does not sit in memory twice.
    murvo::LinePairReader reader;
    const murvo::Status read = reader.Open(m_strWorkFile);
    if (!read.ok()) {
        ReportFailure(*this, "Cannot load " + shownName + ".\n\n" + read.message);
        return false;
    }
    const murvo::Status check = murvo::CheckLinePairText(reader, shownName);
    if (!check.ok()) {
        std::error_code error;
        std::filesystem::remove(m_strWorkFile, error);
        ReportFailure(*this, check.message);
        return false;
    }

    m_list.DeleteAllItems();
    for (int id : kEnabledByLoad) EnableControl(id, TRUE);
    ForgetCurrentEntry();

    const std::uint32_t n = reader.EntryCount();
    m_loadingDlg.Create(ids::kLoadingDialog, this);
    m_loadingDlg.ShowWindow(SW_SHOW);
    CProgressCtrl& progress = m_loadingDlg.m_progress;
    progress.SetRange32(0, 2 * n);  // n is half a 32-bit count, so 2n fits

    m_list.BeginBatch();
    m_list.Table().Reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        m_list.InsertItem(static_cast<int>(i), reader.NextId());
        progress.SetPos(i);
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        m_list.SetItemText(static_cast<int>(i), murvo::StringTable::kValueColumn, reader.NextValue());
        progress.SetPos(n + i);
    }
    const bool linesLeftOut = reader.LinesLeftOut();
    m_list.EndBatch();
    m_loadingDlg.DestroyWindow();
    // A read that failed after the count (the file changed or the disk failed meanwhile)
    // leaves an empty table rather than part of the file.
    if (!reader.ReadStatus().ok()) {
        m_list.DeleteAllItems();
        m_nCount = 0;
        UpdateData(FALSE);
        ReportFailure(*this, "Cannot load " + shownName + ".\n\n" + reader.ReadStatus().message);
        return false;
    }

    m_nCount = n;
    UpdateData(FALSE);
    std::error_code error;
    std::filesystem::remove(m_strWorkFile, error);
    m_bModified = false;

    const murvo::TableProblems problems =
        murvo::FindTableProblems(m_list.Table(), n, murvo::FileFormat::kText, linesLeftOut, shownName, 10);
    if (problems.total > 0) MessageBox(murvo::TableProblemsWarning(shownName, problems), {}, MB_OK | MB_ICONWARNING);
    return true;
}

void CStringTableDlg::OpenGameFile(const std::string& path) {
    m_fileHandling.m_strWorkFile = m_strWorkFile;
    murvo::HRESULT loaded = m_fileHandling.LoadBin(path);
    if (loaded != murvo::S_OK && MoveWorkFileAfterFailure()) loaded = m_fileHandling.LoadBin(path);
    if (loaded != murvo::S_OK) {
        ReportFailure(*this, NamingChosenFile("Cannot open", path, m_fileHandling.ErrorMessage()));
        return;
    }
    if (LoadWorkFileFrom(path)) m_bGameFormat = true;
}

void CStringTableDlg::OpenTextFile(const std::string& path) {
    m_fileHandling.m_strWorkFile = m_strWorkFile;
    murvo::HRESULT copied = m_fileHandling.CopyFileBytes(path, m_strWorkFile);
    if (copied != murvo::S_OK && MoveWorkFileAfterFailure()) copied = m_fileHandling.CopyFileBytes(path, m_strWorkFile);
    if (copied != murvo::S_OK) {
        ReportFailure(*this, NamingChosenFile("Cannot open", path, m_fileHandling.ErrorMessage()));
        return;
    }
    if (LoadWorkFileFrom(path)) m_bGameFormat = false;
}

void CStringTableDlg::OnOpenBin() {
    if (!ConfirmDiscardChanges()) return;
    const std::optional<std::string> chosen = ChooseFileToOpen(*this, kGameFilter, GameFileInitialName());
    if (chosen) OpenGameFile(*chosen);
}

void CStringTableDlg::OnOpenTxt() {
    if (!ConfirmDiscardChanges()) return;
    const std::optional<std::string> chosen = ChooseFileToOpen(*this, kTextFilter, {});
    if (chosen) OpenTextFile(*chosen);
}

void CStringTableDlg::OpenFileAtStart(const std::string& path) {
    if (murvo::FileFormatOfName(path) == murvo::FileFormat::kGame) OpenGameFile(path);
    else OpenTextFile(path);
}

void CStringTableDlg::OnSaveTxt() { SaveTxtThroughDialog(); }

void CStringTableDlg::OnSaveBin() { SaveBinThroughDialog(); }

bool CStringTableDlg::SaveTxtThroughDialog() {
    const std::optional<std::string> target = ChooseSaveTarget(*this, kTextFilter, ".txt");
    if (!target) return false;
    // The work file is copied to the target next; only that copy waits for the disk.
    murvo::Status written =
        murvo::WriteLinePairFile(m_strWorkFile, m_list.Table(), m_nCount, murvo::Durability::kWorkFile);
    if (!written.ok() && MoveWorkFileAfterFailure())
        written = murvo::WriteLinePairFile(m_strWorkFile, m_list.Table(), m_nCount, murvo::Durability::kWorkFile);
    if (!written.ok()) {
        ReportFailure(*this, NamingChosenFile("Cannot save", *target, written.message));
        return false;
    }
    if (m_fileHandling.CopyFileBytes(m_strWorkFile, *target) != murvo::S_OK) {
        ReportFailure(*this, m_fileHandling.ErrorMessage());
        return false;
    }
    m_bModified = false;
    m_bGameFormat = false;
    return true;
}

bool CStringTableDlg::SaveBinThroughDialog() {
    const std::optional<std::string> target = ChooseSaveTarget(*this, kGameFilter, ".bin");
    if (!target) return false;
    // The writer refuses, before writing, an entry the format cannot hold, and names it.
    const murvo::Status written = murvo::WriteGameTableFile(*target, m_list.Table(), m_nCount);
    if (!written.ok()) {
        ReportFailure(*this, written.message);
        return false;
    }
    m_bModified = false;
    m_bGameFormat = true;
    return true;
}
