// SPDX-License-Identifier: GPL-3.0-or-later
// The window's file handlers: opening and saving through the work file, File > New (an empty
// table, loaded through the work file as every table is), and the current file and the title.
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <string_view>

#include "AsciiCase.h"
#include "Dialog.h"
#include "FileFormat.h"
#include "FileMessages.h"
#include "FileStamp.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "LinePairLoader.h"
#include "Prompts.h"
#include "Settings.h"
#include "StringTableDlg.h"
#include "TableProblems.h"
#include "Templates.h"
#include "WorkFile.h"
#include "resource.h"

namespace {

constexpr const char* kGameFilter = "Brannox Text Files (Murvo*.bin)|Murvo*.bin|All Files (*.*)|*.*|";
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr std::string_view kGameFileName = "MurvoEnglish.bin";
// The part of the Loading bar that copying a text file into the work file takes.
constexpr double kCopyShareOfBar = 0.25;
// The controls a load enables, in this order.
constexpr int kEnabledByLoad[] = {ids::kSearch, ids::kAdd, ids::kIdBox, ids::kValueBox, ids::kList, ids::kDelete};

std::string ToPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string WithExtension(const std::string& path, std::string_view extension) {
    return murvo::EndsWithIgnoringCase(path, extension) ? path : path + std::string(extension);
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

// The Loading window stays up from the first byte read to the last row filled: shown once,
// by whichever step comes first.
void ShowLoadingWindow(CLoadingDialog& loading, CDialog& owner) {
    if (loading.Window()) return;
    loading.Create(ids::kLoadingDialog, &owner);
    loading.ShowWindow(SW_SHOW);
}

// The bar follows a file's bytes as they are read into the work file: its range is the
// file's size, halved as often as it takes to fit 32 bits, over `share` of the bar.
class BytesReadOnBar {
public:
    BytesReadOnBar(CProgressCtrl& progress, double share) : progress_(&progress), share_(share) {}

    void operator()(std::uint64_t read, std::uint64_t size) {
        if (size != size_) {
            size_ = size;
            shift_ = 0;
            while ((size >> shift_) > std::numeric_limits<std::uint32_t>::max()) ++shift_;
            progress_->SetNextRangeShare(share_);
            progress_->SetRange32(0, static_cast<std::uint32_t>(size >> shift_));
        }
        progress_->SetPos(static_cast<std::uint32_t>(read >> shift_));
    }

private:
    CProgressCtrl* progress_;
    double share_;
    std::optional<std::uint64_t> size_;
    int shift_ = 0;
};

void ReportFailure(CDialog& window, const std::string& message) {
    window.MessageBox(message, {}, MB_OK | MB_ICONERROR);
}

// A failure at the work file names only the work file, so the message also says which file
// the command was for.
std::string NamingChosenFile(const char* failed, const std::string& chosen, const std::string& message) {
    if (message.find(chosen) != std::string::npos) return message;
    return std::string(failed) + " " + chosen + ".\n\n" + message;
}

std::optional<std::string> ChooseFileToOpen(CStringTableDlg& window, const char* filter, std::string initialName) {
    platform::FileDialogRequest request;
    request.save = false;
    request.filter = filter;
    request.initialName = std::move(initialName);
    request.confirmOverwrite = false;
    return window.Desktop().ChooseFile(request, {});
}

// The path a save goes to: the chosen name with `extension` added when it lacks it. The
// dialog asked about the name as chosen; a different existing file is asked about here.
std::optional<std::string> ChooseSaveTarget(CStringTableDlg& window, const char* filter, std::string_view extension) {
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = filter;
    request.confirmOverwrite = true;
    const std::optional<std::string> chosen = window.Desktop().ChooseFile(request, extension);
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

void CStringTableDlg::InitWorkFileAndList() {
    // A start without a work folder shows nothing; the first command that needs one says why.
    m_document.Work().Make();
    m_disk.SetUpFileOnDisk();

    m_list.InsertColumn(0, "ID", 150);
    m_list.InsertColumn(1, "Value", 315);
    m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES | LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT |
                            LVS_EX_ONECLICKACTIVATE | LVS_EX_UNDERLINEHOT);
}

void CStringTableDlg::LoadWorkFile() { LoadWorkFileFrom(m_document.Work().Path()); }

bool CStringTableDlg::LoadWorkFileFrom(const std::string& shownName, const murvo::LinePairLayout* layout,
                                       std::uint64_t bytesAfterValueBlock) {
    constexpr std::size_t kListed = 10;
    bool linesLeftOut = false;
    const bool loaded = ReadWorkFileIntoTable(shownName, linesLeftOut, layout);
    // The work file goes whatever the outcome, so a refused or failed load leaves none behind.
    m_document.Work().Remove();
    if (!loaded) return false;
    murvo::TableProblems problems = murvo::FindTableProblems(
        m_document.Table(), m_document.Count(), murvo::FileFormat::kText, linesLeftOut, shownName, kListed);
    if (bytesAfterValueBlock > 0)
        murvo::AddProblem(problems, murvo::BytesAfterValueBlockProblem(bytesAfterValueBlock), kListed);
    if (problems.total > 0) MessageBox(murvo::TableProblemsWarning(shownName, problems), {}, MB_OK | MB_ICONWARNING);
    return true;
}

namespace {

// The work file into `table` in two passes: counted in one, so that a large table does not
// sit in memory twice, then filled in a second; the rows are swapped in whole, so a failure
// leaves the table as it was. The bar runs over the fill's steps.
murvo::Status CountAndFill(murvo::LinePairLoader& loader, const std::string& workFile, const std::string& shownName,
                           murvo::StringTable& table, CProgressCtrl& progress) {
    // The count moves no bar, but the windows are drawn again as it goes.
    const auto repaint = [](std::uint64_t) { platform::RepaintWindowsWhileBusy(); };
    if (murvo::Status counted = loader.CountFile(workFile, shownName, repaint); !counted.ok()) return counted;
    progress.SetRange32(0, 2 * loader.EntryCount());  // the count is half a 32-bit count, so twice it fits
    return loader.Fill(table, [&progress](std::uint32_t position) { progress.SetPos(position); });
}

// The same for a work file whose layout the conversion that wrote it gave: no count, and the
// bar takes the fill's steps at once when they are all done. None when the work file is not
// as laid out, for the two passes to load it.
std::optional<murvo::Status> FillLaidOut(murvo::LinePairLoader& loader, const std::string& workFile,
                                         const std::string& shownName, const murvo::LinePairLayout& layout,
                                         murvo::StringTable& table, CProgressCtrl& progress) {
    return loader.FillLaidOut(workFile, shownName, layout, table, [&progress](std::uint32_t steps) {
        progress.SetRange32(0, steps);
        if (steps > 0) progress.SetPositions(0, steps - 1);
    });
}

}  // namespace

bool CStringTableDlg::ReadWorkFileIntoTable(const std::string& shownName, bool& linesLeftOut,
                                            const murvo::LinePairLayout* layout) {
    murvo::LinePairLoader loader;
    ShowLoadingWindow(m_loadingDlg, *this);
    CProgressCtrl& progress = m_loadingDlg.m_progress;
    // No entry is current after the load, and the undo steps of the table before are gone.
    const std::string& workFile = m_document.Work().Handling().m_strWorkFile;
    const murvo::Status filled = m_document.Load([&](murvo::StringTable& table) {
        std::optional<murvo::Status> laidOut;
        if (layout != nullptr) laidOut = FillLaidOut(loader, workFile, shownName, *layout, table, progress);
        return laidOut ? *laidOut : CountAndFill(loader, workFile, shownName, table, progress);
    });
    m_loadingDlg.DestroyWindow();
    if (!filled.ok()) {
        ReportFailure(*this, NamingChosenFile("Cannot load", shownName, m_document.Work().Shown(filled.message)));
        return false;
    }

    for (int id : kEnabledByLoad) EnableControl(id, TRUE);
    UpdateData(FALSE);
    m_list.SetFocus();
    linesLeftOut = loader.LinesLeftOut();
    return true;
}

void CStringTableDlg::OpenThroughWorkFile(const std::string& path, const std::function<murvo::Status()>& write,
                                          bool gameFormat, const murvo::LinePairLayout* layout) {
    m_document.Work().GiveUpIfChosen(path);
    // The file as it was before the first byte was read: one changed while it was read is not
    // the file the table holds, and a save over it asks first.
    const std::optional<murvo::FileStamp> read = murvo::StampOf(path);
    try {
        ShowLoadingWindow(m_loadingDlg, *this);
        const murvo::Status written = m_document.Work().Write(write);
        if (!written.ok()) {
            m_loadingDlg.DestroyWindow();
            m_document.Work().Remove();
            ReportFailure(*this, NamingChosenFile("Cannot open", path, written.message));
            return;
        }
        const std::uint64_t bytesAfter = gameFormat ? m_document.Work().Handling().m_nBytesAfterValueBlock : 0;
        if (!LoadWorkFileFrom(path, layout, bytesAfter)) return;
        TakeAsCurrentFile(path, gameFormat);
        m_document.SetDiskStamp(read);
    } catch (const std::bad_alloc&) {
        m_loadingDlg.DestroyWindow();
        m_document.Work().Remove();
        ReportFailure(*this, murvo::NotEnoughMemoryMessage("load", path));
    }
}

void CStringTableDlg::OpenGameFile(const std::string& path) {
    // The conversion knows where it put the lines, which spares the load a pass of its own.
    murvo::LinePairLayout layout;
    OpenThroughWorkFile(
        path,
        [this, &path, &layout] {
            // The conversion is the open's work: the load of the lines it laid out takes no time.
            return m_document.Work().Handling().LoadBin(path, BytesReadOnBar(m_loadingDlg.m_progress, 1.0), &layout);
        },
        true, &layout);
}

void CStringTableDlg::OpenTextFile(const std::string& path) {
    OpenThroughWorkFile(
        path,
        [this, &path] {
            // A copy is quick beside the two passes of the load that follows it.
            return m_document.Work().Handling().CopyFileBytes(path, m_document.Work().Handling().m_strWorkFile,
                                                              BytesReadOnBar(m_loadingDlg.m_progress, kCopyShareOfBar));
        },
        false);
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
    if (std::filesystem::path(path).extension() == ".murvoproject") m_projects.OpenConfirmedProject(path);
    else if (murvo::FileFormatOfName(path) == murvo::FileFormat::kGame) OpenGameFile(path);
    else OpenTextFile(path);
}

void CStringTableDlg::OnSaveTxt() { SaveTxtThroughDialog(); }

void CStringTableDlg::OnSaveBin() { SaveBinThroughDialog(); }

bool CStringTableDlg::SaveTxtThroughDialog() {
    const std::optional<std::string> target = ChooseSaveTarget(*this, kTextFilter, ".txt");
    return target && SaveTxtTo(*target);
}

bool CStringTableDlg::SaveTxtTo(const std::string& target) {
    return SaveTo(
        target,
        [this, &target] {
            // The work file is copied to the target next; only that copy waits for the disk.
            const murvo::Status written = m_document.Work().Write([this] {
                return m_document.Work().Handling().WriteWorkFile([this](std::ostream& out) {
                    return murvo::WriteLinePairs(out, m_document.Table(), m_document.Count(), m_document.Work().Path());
                });
            });
            if (!written.ok()) return murvo::Status::Fail(NamingChosenFile("Cannot save", target, written.message));
            return m_document.Work().Handling().CopyFileBytes(m_document.Work().Handling().m_strWorkFile, target);
        },
        false);
}

bool CStringTableDlg::SaveBinThroughDialog() {
    const std::optional<std::string> target = ChooseSaveTarget(*this, kGameFilter, ".bin");
    return target && SaveBinTo(*target);
}

bool CStringTableDlg::SaveBinTo(const std::string& target) {
    // The writer refuses, before writing, an entry the format cannot hold, and names it.
    return SaveTo(
        target, [this, &target] { return murvo::WriteGameTableFile(target, m_document.Table(), m_document.Count()); },
        true);
}

bool CStringTableDlg::SaveTo(const std::string& target, const std::function<murvo::Status()>& save, bool gameFormat) {
    switch (m_disk.AskBeforeSavingOver(target)) {
    case DiskCommands::DiskAnswer::kCancel: return false;
    case DiskCommands::DiskAnswer::kSaveAs: return gameFormat ? SaveBinThroughDialog() : SaveTxtThroughDialog();
    case DiskCommands::DiskAnswer::kGoOn: break;
    }
    m_document.Work().GiveUpIfChosen(target);
    murvo::Status saved;
    try {
        saved = save();
    } catch (const std::bad_alloc&) {
        saved = murvo::Status::Fail(murvo::NotEnoughMemoryMessage("save", target));
    }
    if (!saved.ok()) {
        ReportFailure(*this, m_document.Work().Shown(saved.message));
        return false;
    }
    m_document.SetModified(false);
    TakeAsCurrentFile(target, gameFormat);
    return true;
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
    m_desktop.ShowRecentFiles();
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

void CStringTableDlg::OnFileNew() {
    if (!ConfirmDiscardChanges()) return;
    const murvo::Status written = m_document.Work().Write([this] {
        return m_document.Work().Handling().WriteWorkFile([](std::ostream&) { return murvo::Status::Ok(); });
    });
    if (!written.ok()) {
        m_document.Work().Remove();
        MessageBox("Cannot start a new table.\n\n" + written.message, {}, MB_OK | MB_ICONERROR);
        return;
    }
    if (!LoadWorkFileFrom("Untitled")) return;
    // A new table is a game table until it is saved otherwise.
    TakeAsCurrentFile({}, true);
    m_document.SetUntitled();
}
