// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeCommands.h"

#include <QDialog>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "ByteText.h"
#include "CodePage.h"
#include "ExchangeFile.h"
#include "FileMessages.h"
#include "MemoryChecks.h"
#include "Prompts.h"
#include "ReadFile.h"
#include "StringTableDlg.h"
#include "TableCatalog.h"
#include "TableCheck.h"
#include "TableFiles.h"
#include "TableProblems.h"

using murvo::Status;
using murvo::StringTable;
namespace exchange = murvo::exchange;

namespace {

constexpr const char* kTableFilter = "Murvo*.bin|Murvo*.bin|Txt Files (*.txt)|*.txt|All Files (*.*)|*.*|";
constexpr std::size_t kShownLines = 10;

// Translators' files go out and come back in the same folder, so export and import share it.
constexpr const char* kExchangeDialogs = "exchange";

std::optional<std::string> ChooseExchangeFile(CStringTableDlg& window, bool save) {
    platform::FileDialogRequest request;
    request.save = save;
    request.filter = exchange::ExchangeFileFilter();
    request.confirmOverwrite = save;
    return window.Desktop().ChooseFileInLastFolder(request, kExchangeDialogs);
}

// A table to read beside the open one starts where the tables were opened last.
std::optional<std::string> ChooseTableFile(CStringTableDlg& window, std::string title = {}) {
    platform::FileDialogRequest request;
    request.title = std::move(title);
    request.save = false;
    request.filter = kTableFilter;
    request.confirmOverwrite = false;
    return window.Desktop().ChooseFile(request, {});
}

void Tell(CDialog& window, const std::string& message, UINT icon) { window.MessageBox(message, {}, MB_OK | icon); }

// The lines of a list worth reading in a message box, and how many more there are.
std::string Listed(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size() && i < kShownLines; ++i) text += "\n" + lines[i];
    if (lines.size() > kShownLines) text += "\n... and " + std::to_string(lines.size() - kShownLines) + " more.";
    return text;
}

std::optional<exchange::ExchangeFormat> FormatOfChosen(CDialog& window, const std::string& path) {
    const std::optional<exchange::ExchangeFormat> format = exchange::ExchangeFormatOfName(path);
    if (!format) Tell(window, "Cannot tell the format of " + path + " from its name.", MB_ICONERROR);
    return format;
}

// The table in a game file or a line-pair text the user chooses; none when cancelled or refused,
// and `path` empty only when cancelled. `linesLeftOut`, when given, tells whether a text's last
// line had no pair.
std::optional<StringTable> ChooseTable(CStringTableDlg& window, std::string& path, bool* linesLeftOut = nullptr,
                                       std::string title = {}) {
    path.clear();
    const std::optional<std::string> chosen = ChooseTableFile(window, std::move(title));
    if (!chosen) return std::nullopt;
    path = *chosen;
    StringTable table;
    if (Status loaded = exchange::LoadChosenTable(path, table, linesLeftOut); !loaded.ok()) {
        Tell(window, loaded.message, MB_ICONERROR);
        return std::nullopt;
    }
    return table;
}

// With a reference open, the file's source texts are held against it: when some changed since
// the export, the user chooses whether their translations come in. False when cancelled.
bool ChooseChangedSource(CDialog& window, const exchange::Catalog& catalog, const StringTable& reference,
                         const std::string& in, exchange::ImportOptions& options) {
    options.source = &reference;
    const std::vector<std::size_t> changed =
        exchange::ChangedSourceUnits(catalog, reference, widgets::CurrentCodePage());
    if (changed.empty()) return true;
    std::vector<std::string> names;
    for (const std::size_t index : changed) names.push_back(exchange::UnitName(catalog.units[index], index));
    const bool one = changed.size() == 1;
    const int answer = window.MessageBox(std::to_string(changed.size()) + (one ? " entry of " : " entries of ") + in +
                                             (one ? " has" : " have") +
                                             " a source text that is not the reference table's:" + Listed(names) +
                                             "\n\nImport their translations anyway? No leaves them untranslated.",
                                         {}, MB_YESNOCANCEL | MB_ICONQUESTION);
    options.keepChangedSource = answer == IDYES;
    return answer != IDCANCEL;
}

// About how many bytes an export of `table` (with `source`) writes, for its progress.
std::uint64_t ExportSizeGuess(const StringTable& table, const StringTable* source) {
    constexpr std::uint64_t kMarkupPerEntry = 48;
    std::uint64_t size = 0;
    for (const StringTable* one : {&table, source}) {
        if (one == nullptr) continue;
        for (int row = 0; row < one->GetItemCount(); ++row)
            size += one->PeekItemText(row, StringTable::kIdColumn).size() +
                    one->PeekItemText(row, StringTable::kValueColumn).size() + kMarkupPerEntry;
    }
    return size;
}

// Reads `file` as ReadExchangeFile does, its bytes counted into `progress` and the read
// stopped by a cancel; a PO file, which its library reads whole, shows only that it is busy.
Status ReadExchangeWatched(const std::string& file, exchange::ExchangeFormat format, exchange::Catalog& catalog,
                           std::vector<std::string>& warnings, WorkProgress& progress) {
    if (format == exchange::ExchangeFormat::kPo || format == exchange::ExchangeFormat::kPot)
        return exchange::ReadExchangeFile(file, format, catalog, warnings);
    std::ifstream in;
    if (Status opened = murvo::OpenForReading(file, in); !opened.ok()) return opened;
    std::error_code error;
    progress.total = std::filesystem::file_size(file, error);
    WatchedInput watched(*in.rdbuf(), progress);
    std::istream counted(&watched);
    return exchange::ReadExchange(counted, format, file, catalog, warnings);
}

}  // namespace

ExchangeCommands::ExchangeCommands(CStringTableDlg& window) : m_window(window), m_document(window.Document()) {}

void ExchangeCommands::OnExport() {
    const std::optional<std::string> out = ChooseExchangeFile(m_window, true);
    if (!out) return;
    const std::optional<exchange::ExchangeFormat> format = FormatOfChosen(m_window, *out);
    if (!format) return;
    // A project's source is its reference, and its notes and states go with it. Else the source
    // table is optional: without one, the open table is exported as a template.
    const murvo::project::Project* project = m_document.Project();
    std::string sourcePath;
    bool linesLeftOut = false;
    std::optional<StringTable> chosen;
    if (!project) {
        chosen = ChooseTable(m_window, sourcePath, &linesLeftOut, "Choose the Source Table (or Cancel for a Template)");
        // A source chosen but not read stops the export: a template is not what the user asked for.
        if (!chosen && !sourcePath.empty()) return;
    } else {
        sourcePath = m_document.Reference()->File().string();
    }
    const StringTable* source = project ? &m_document.Reference()->Table() : (chosen ? &*chosen : nullptr);
    Status exportable = exchange::RefuseUnexportableTable(m_window.m_list.Table(), "the open table");
    if (exportable.ok() && source) exportable = exchange::RefuseUnexportableTable(*source, sourcePath);
    if (!exportable.ok()) {
        Tell(m_window, exportable.message, MB_ICONERROR);
        return;
    }
    std::vector<std::string> warnings;
    if (linesLeftOut) warnings.push_back("In the source table, " + murvo::LinesLeftOutProblem(sourcePath));
    // Made and written beside the window; a cancel leaves the old file as it was.
    exchange::Catalog catalog;
    Status written;
    const WorkEnd end = m_window.RunShowingProgress([&](WorkProgress& progress) {
        progress.total = ExportSizeGuess(m_document.Table(), source);
        catalog = exchange::CatalogOfTables(m_document.Table(), source, m_document.CodePage(), warnings);
        m_document.AnnotateCatalog(catalog);
        // Named as the command line names it: after the source table, else the table exported.
        const std::string& table = source ? sourcePath : m_document.File();
        catalog.sourceName = table.empty() ? "Untitled" : std::filesystem::path(table).filename().string();
        if (progress.cancelled) return;
        written = murvo::WriteFileAtomically(*out, [&](std::ostream& file) {
            WatchedOutput watched(*file.rdbuf(), progress);
            std::ostream counted(&watched);
            Status put = exchange::WriteExchange(counted, catalog, *format, *out, warnings);
            counted.flush();
            if (put.ok() && !counted) file.setstate(std::ios::badbit);
            return put;
        });
    });
    if (end != WorkEnd::kFinished) return;
    if (!written.ok()) {
        Tell(m_window, written.message, MB_ICONERROR);
        return;
    }
    std::string message = "Exported " + std::to_string(catalog.units.size()) + " entries to " + *out +
                          (source ? ", the source texts from " + sourcePath + "." : " as a template.");
    if (!warnings.empty()) message += "\n\nWarnings:" + Listed(warnings);
    Tell(m_window, message, warnings.empty() ? MB_ICONINFORMATION : MB_ICONWARNING);
}

void ExchangeCommands::OnImportTranslations() {
    const std::optional<std::string> in = ChooseExchangeFile(m_window, false);
    if (!in) return;
    const std::optional<exchange::ExchangeFormat> format = FormatOfChosen(m_window, *in);
    if (!format) return;
    exchange::Catalog catalog;
    std::vector<std::string> warnings;
    Status read = murvo::RefuseSpecialSource(*in);
    // Read beside the window; a cancel leaves the table as it was.
    if (read.ok() && m_window.RunShowingProgress([&](WorkProgress& progress) {
            read = ReadExchangeWatched(*in, *format, catalog, warnings, progress);
        }) != WorkEnd::kFinished)
        return;
    if (!read.ok()) {
        Tell(m_window, read.message, MB_ICONERROR);
        return;
    }
    exchange::ImportOptions options;
    options.intoTable = true;
    // In a project a fuzzy translation comes in as a draft, as murvo import --project takes it.
    const bool project = m_document.Project() != nullptr;
    options.takeFuzzy = project;
    if (const exchange::ReferenceTable* reference = m_document.Reference();
        reference && !ChooseChangedSource(m_window, catalog, reference->Table(), *in, options))
        return;
    exchange::ImportCounts counts;
    murvo::TextChanges before;
    Status imported;
    std::size_t reviewed = 0;
    // The Values are replaced in place: the list hears one reset instead of a call per row, and
    // the boxes take the new texts of their entry, so that Apply cannot write the old ones back.
    // A project's notes and states come in within the same reset.
    m_document.Edit([&](StringTable& table) {
        table.BeginBatch();
        try {
            imported = exchange::ImportCatalog(catalog, m_document.CodePage(), options, *in, table, counts, &before);
            if (imported.ok() && counts.matched != 0) imported = m_document.ImportReview(catalog, reviewed);
        } catch (const std::bad_alloc&) {
            imported = Status::Fail(murvo::NotEnoughMemoryMessage("import", *in));
        }
        table.EndBatch();
    });
    // One undo step for the whole import, holding only the Values it changed, even when it
    // failed partway.
    if (!before.empty()) m_document.PushTextsChanged("Import Translations", std::move(before));
    if (!imported.ok()) {
        Tell(m_window, imported.message, MB_ICONERROR);
        return;
    }
    std::string message = "Imported " + *in + ": " + std::to_string(counts.translated) + " translated, " +
                          std::to_string(counts.untranslated) + " untranslated, " + std::to_string(counts.fuzzy) +
                          (project ? " fuzzy (taken as drafts), " : " fuzzy (left out), ");
    if (options.source != nullptr)
        message += std::to_string(counts.sourceChanged) + " source changed (" +
                   (options.keepChangedSource ? "taken" : "left out") + "), ";
    message += std::to_string(counts.unknownIds.size()) + " unknown to the open table.";
    if (project) message += " " + std::to_string(reviewed) + " states and notes taken into the project.";
    if (counts.matched == 0) message = "Nothing in " + *in + " matched an entry of the open table.\n\n" + message;
    if (!counts.unknownIds.empty()) message += "\n\nUnknown IDs:" + Listed(counts.unknownIds);
    warnings.insert(warnings.end(), counts.warnings.begin(), counts.warnings.end());
    if (!warnings.empty()) message += "\n\nWarnings:" + Listed(warnings);
    Tell(m_window, message, counts.matched == 0 ? MB_ICONWARNING : MB_ICONINFORMATION);
}

void ExchangeCommands::OnCheckAgainstSource() {
    std::string sourcePath;
    bool linesLeftOut = false;
    const std::optional<StringTable> source =
        ChooseTable(m_window, sourcePath, &linesLeftOut, "Choose the Source Table (or Cancel for a Template)");
    if (!source) return;
    // The codes' check, and the open project's glossary and consistency.
    exchange::CheckOptions options;
    options.glossary = m_document.CheckOptions().glossary;
    exchange::CheckResult result = exchange::CheckTranslation(*source, m_document.Table(), options);
    if (m_document.CheckOptions().consistency)
        murvo::memory::AddConsistencyProblems(*source, m_document.Table(), m_document.CodePage(), result);
    if (!m_checkResults) {
        m_checkResults = new CheckResultsWindow(m_window.Window());
        m_checkResults->SetOnActivated([this](int row) { m_window.MakeCurrent(row); });
    }
    m_checkResults->ShowResult(result, sourcePath);
    m_checkResults->show();
    m_checkResults->raise();
    if (linesLeftOut)
        Tell(m_window, sourcePath + " was checked against, but " + murvo::LinesLeftOutProblem(sourcePath),
             MB_ICONWARNING);
}
