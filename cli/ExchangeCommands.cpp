// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExchangeCommands.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <span>
#include <sstream>

#include "AtomicFile.h"
#include "CodePage.h"
#include "Commands.h"
#include "ExchangeFile.h"
#include "FileFormat.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "LinePairFile.h"
#include "Markup.h"
#include "MemoryCommands.h"
#include "Parts.h"
#include "PoFile.h"
#include "ProjectCommands.h"
#include "ProjectGlossary.h"
#include "Pseudo.h"
#include "QualityCommands.h"
#include "TableCatalog.h"
#include "TableCheck.h"
#include "TableDiff.h"
#include "TableFiles.h"
#include "TableProblems.h"

namespace murvo::cli {

namespace {

using exchange::Catalog;
using exchange::CodePage;
using exchange::ExchangeFormat;

// Caps both the warning lines of ReportWarnings and the IDs of ListedIds. What lies beyond is
// counted instead of shown: 130 warnings print 100 lines and then "... and 30 more warnings."
constexpr std::size_t kShownWarnings = 100;

// The options each command takes: those with a value, and the flags.
struct CommandOptions {
    const char* command;
    // Spelled with the leading dashes, since Parse compares whole words with these. An option in
    // this set takes the word after it or the text after its '='; one in `flags` takes neither.
    std::set<std::string> valued;
    std::set<std::string> flags;
    // An exact count, not a minimum. The commands index `positional` without checking its size, so
    // this number must cover the highest index the command uses.
    std::size_t positionals;
    const char* positionalNames;
    // With --project, which names the tables: the positionals left.
    std::size_t projectPositionals = 0;
    // A command that does not list --project can keep these defaults, because Parse refuses the
    // option as unknown before they could matter.
    const char* projectPositionalNames = "";
};

// An option has to be listed here before a command can read it, since Parse refuses what the row
// does not name. A new row also needs a branch in RunExchangeCommand, where a listed command
// without one falls through to Diff.
const CommandOptions kExchangeCommands[] = {
    {"export",
     {"--source", "--format", "--language", "--codepage", "--project"},
     {"--formula-guard"},
     2,
     "TABLE and OUT",
     1,
     "OUT"},
    {"import",
     {"--into", "--source", "--changed-source", "--format", "--codepage", "--project"},
     {"--fuzzy", "--formula-guard"},
     2,
     "IN and OUT",
     1,
     "IN"},
    {"check",
     {"--max-growth", "--codepage", "--checks", "--spelling", "--may-stay", "--project", "--glossary"},
     {"--strict", "--json", "--consistency"},
     2,
     "SOURCE and TARGET",
     0,
     "no tables"},
    {"diff", {"--codepage"}, {}, 2, "OLD and NEW"},
    {"pseudo", {"--expand", "--codepage"}, {"--accents"}, 2, "TABLE and OUT"},
    {"stats",
     {"--max-growth", "--codepage", "--checks", "--spelling", "--may-stay", "--project"},
     {},
     2,
     "SOURCE and TARGET",
     0,
     "no tables"},
};

// What Parse made of a command line. Once `problem` is set the rest may be incomplete, because
// parsing stops at the first bad word; RunExchangeCommand looks at it before it runs any command.
struct Parsed {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::string problem;

    // Tells an absent option from an empty one: "--format=" gives an engaged optional holding an
    // empty string, a missing --format gives nullopt.
    std::optional<std::string> Value(const std::string& option) const {
        const auto found = values.find(option);
        return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    bool Flag(const std::string& flag) const { return flags.count(flag) != 0; }
};

// Sorts the words into options, flags and positionals, then checks the number of positionals. The
// first problem ends the loop, so the user is told of one mistake at a time.
Parsed Parse(const CommandOptions& command, const std::vector<std::string>& words) {
    Parsed parsed;
    for (std::size_t i = 0; i < words.size() && parsed.problem.empty(); ++i) {
        const std::string& word = words[i];
        const std::size_t equals = word.find('=');
        // The joined form, split at the first '=': "--max-growth=1.5" gives the key "--max-growth"
        // and the value "1.5", and a value may hold further '=' signs. A flag written this way,
        // such as "--strict=1", matches no branch before the unknown-option one.
        if (word.starts_with("--") && equals != std::string::npos &&
            command.valued.count(word.substr(0, equals)) != 0) {
            // Assignment, not insertion, so the last of several equal options wins. The two-word
            // form below does the same.
            parsed.values[word.substr(0, equals)] = word.substr(equals + 1);
        } else if (command.valued.count(word) != 0) {
            // The next word is the value whatever it looks like, even with a leading dash. The ++i
            // steps over it so that it is not parsed a second time as a word of its own.
            if (i + 1 == words.size()) parsed.problem = word + " needs a value";
            else parsed.values[word] = words[++i];
        } else if (command.flags.count(word) != 0) {
            // Compared as a whole word before the dash test below, which would otherwise turn
            // every flag away as unknown.
            parsed.flags.insert(word);
        } else if (word.size() > 1 && word[0] == '-') {
            // The length test in this branch lets a lone "-" pass as a positional, which is how
            // standard input or output is named.
            parsed.problem = "unknown option " + word + " for " + command.command;
        } else {
            parsed.positional.push_back(word);
        }
    }
    // With a project the tables come from its file, so options naming tables would contradict it.
    // This message replaces an earlier one, while the count check below runs only when nothing has
    // gone wrong yet, since a loop that stopped early has not collected all positionals.
    const bool project = parsed.values.count("--project") != 0;
    if (project && (parsed.values.count("--source") != 0 || parsed.values.count("--into") != 0))
        parsed.problem = std::string(command.command) + " takes its tables from --project: give no --source or --into";
    // For example, export takes two positionals, TABLE and OUT, but only OUT with --project, and
    // check goes from two to none.
    const std::size_t positionals = project ? command.projectPositionals : command.positionals;
    if (parsed.problem.empty() && parsed.positional.size() != positionals)
        parsed.problem = std::string(command.command) + (project ? " --project takes " : " takes ") +
                         (project ? command.projectPositionalNames : command.positionalNames);
    return parsed;
}

// Hands `code` straight back so that a caller can report and leave in one return statement.
int Report(const std::string& message, int code) {
    std::cerr << "murvo: " << message << '\n';
    return code;
}

// For mistakes in the command line itself; failures of files go through Report with their own exit
// code.
int UsageProblem(const std::string& problem) {
    std::cerr << "murvo: " << problem << "\n(murvo --help lists the commands.)\n";
    return kUsageError;
}

// Goes to standard error, as all messages here do, so that standard output carries nothing but the
// command's result.
void ReportWarnings(const std::vector<std::string>& warnings) {
    for (std::size_t i = 0; i < warnings.size() && i < kShownWarnings; ++i)
        std::cerr << "murvo: warning: " << warnings[i] << '\n';
    if (warnings.size() > kShownWarnings)
        std::cerr << "murvo: warning: ... and " << warnings.size() - kShownWarnings << " more warnings.\n";
}

bool IsStandardStream(const std::string& argument) { return argument == kStandardStream; }

// The table file behind an argument, or a usage problem when its name tells no format.
struct TableArgument {
    std::string path;
    FileFormat format = FileFormat::kGame;
};

// Judges by the name alone and opens nothing. `problem` is written only on failure, and callers
// ask for a second table only when the first was accepted, so the message that reaches the user is
// about the first bad name.
std::optional<TableArgument> TableOf(const std::string& argument, std::string& problem) {
    const std::optional<FileFormat> format = FileFormatOfName(argument);
    if (!format) {
        problem = "cannot tell the format of " + argument + " from its name; a table is a .bin or .txt file";
        return std::nullopt;
    }
    return TableArgument{argument, *format};
}

// Reads a table argument into rows, or into a table only read (which leaves a game file's texts
// where they lie in the mapped file), warning of a last line that no entry took.
template <class Table>
Status Load(const TableArgument& table, Table& into) {
    TableReadNotes notes;
    // The warning about left-out lines follows only a successful load; a failed one is told by the
    // caller from the returned status, so nothing is reported twice.
    Status loaded = LoadTable(table.path, table.format, into, &notes);
    if (loaded.ok() && notes.linesLeftOut) std::cerr << "murvo: warning: " << LinesLeftOutProblem(table.path) << '\n';
    return loaded;
}

// Two tables read side by side, the second on a thread of its own where one can be had;
// `thenFirst`, when given, runs once the first table is read, while the second may still be
// loading.
template <class Table>
Status LoadBoth(const TableArgument& first, Table& firstTable, const TableArgument& second, Table& secondTable,
                const std::function<void()>& thenFirst = {}) {
    // One slot for each part: the two parts write to different elements and need no lock, and both
    // are read only after InParts has returned.
    Status loaded[2];
    InParts(2, [&](std::size_t part) {
        if (part == 1) {
            loaded[1] = Load(second, secondTable);
            return;
        }
        // `thenFirst` runs in the same part right after this load, and not at all when it failed.
        // It may use the first table but not the second, which the other part may still be
        // filling.
        loaded[0] = Load(first, firstTable);
        if (loaded[0].ok() && thenFirst) thenFirst();
    });
    // When both loads fail only the first table's failure is told, whichever of them finished
    // first.
    return loaded[0].ok() ? loaded[1] : loaded[0];
}

// An explicit --format outranks the file name, and a word it does not know is an error even when
// the name would have told the format. As in TableOf, `problem` is set exactly when nullopt is
// returned.
std::optional<ExchangeFormat> FormatOf(const Parsed& parsed, const std::string& file, std::string& problem) {
    if (const std::optional<std::string> word = parsed.Value("--format")) {
        if (std::optional<ExchangeFormat> format = exchange::ParseExchangeFormat(*word)) return format;
        problem = "--format takes " + exchange::FormatWords() + ", not " + *word;
        return std::nullopt;
    }
    if (std::optional<ExchangeFormat> format = exchange::ExchangeFormatOfName(file)) return format;
    problem = "cannot tell the exchange format of " + file + " from its name; give --format";
    return std::nullopt;
}

// The code page --codepage names, windows-1252 without it; false with the refusal reported.
bool ChooseCodePage(const Parsed& parsed, CodePage& codePage) {
    const std::optional<std::string> name = parsed.Value("--codepage");
    // Leaves `codePage` as the caller holds it. For a project that is the one in its
    // ProjectTables, so --codepage changes it only when given.
    if (!name) return true;
    const Status opened = CodePage::Open(*name, codePage);
    if (!opened.ok()) Report(opened.message, kUsageError);
    return opened.ok();
}

// Splits at '/' only: "texts/de/dialog.bin" becomes "dialog.bin", a bare name comes back
// unchanged, and a path ending in '/' gives an empty string.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Declared ahead because LanguageOf, Export and ExportProject use these functions before their
// definitions further down.
std::string Quoted(std::string_view text);
// For messages only; the functions that write still receive the argument itself and test it with
// IsStandardStream.
std::string OutName(const std::string& out) { return IsStandardStream(out) ? "standard output" : out; }
int WriteUnits(const Parsed& parsed, const exchange::CatalogHeader& header, exchange::UnitSource& units,
               ExchangeFormat format, const std::string& out, std::vector<std::string>& warnings);
int WriteCatalog(const Parsed& parsed, const Catalog& catalog, ExchangeFormat format, const std::string& out,
                 std::vector<std::string>& warnings);

// The language --language names, empty without one; `problem` tells of one that is not a tag.
std::string LanguageOf(const Parsed& parsed, std::string& problem) {
    // The text is returned even when it is refused, so the caller must look at `problem` before
    // using it. An earlier problem is kept and skips the test. "--language=" counts as given, and
    // its empty text goes through IsLanguageTag like any other.
    const std::string language = parsed.Value("--language").value_or("");
    if (problem.empty() && parsed.Value("--language") && !exchange::IsLanguageTag(language))
        problem = "--language takes a language tag of letters, digits, -, _ and @ (de, pt-BR, sr_RS@latin), not " +
                  Quoted(language);
    return language;
}

// Settles every argument before it reads a table, so a mistyped option costs no loading and ends
// in kUsageError. Tables that cannot be read or exported end in kReadError, with nothing written
// yet.
int Export(const Parsed& parsed) {
    const std::string& tableArgument = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    std::string problem;
    const std::optional<ExchangeFormat> format = FormatOf(parsed, out, problem);
    const std::optional<TableArgument> table = format ? TableOf(tableArgument, problem) : std::nullopt;
    std::optional<TableArgument> source;
    // Skipped when an earlier argument already failed, which keeps the first problem from being
    // overwritten by this one.
    if (table && parsed.Value("--source")) source = TableOf(*parsed.Value("--source"), problem);
    const std::string language = LanguageOf(parsed, problem);
    if (!problem.empty()) return UsageProblem(problem);
    CodePage codePage;
    if (!ChooseCodePage(parsed, codePage)) return kUsageError;

    StringTable translation;
    StringTable sourceTable;
    // The translation takes the first place in LoadBoth, so its failure is the one told when
    // neither file can be read.
    const Status loaded = source ? LoadBoth(*table, translation, *source, sourceTable) : Load(*table, translation);
    if (!loaded.ok()) return Report(loaded.message, kReadError);
    Status exportable = exchange::RefuseUnexportableTable(translation, table->path);
    if (exportable.ok() && source) exportable = exchange::RefuseUnexportableTable(sourceTable, source->path);
    if (!exportable.ok()) return Report(exportable.message, kReadError);
    std::vector<std::string> warnings;
    // The units are made from the tables as the file is written, never held all at once.
    exchange::TableUnits units(translation, source ? &sourceTable : nullptr, codePage, warnings);
    // The same refusal WriteCatalog makes for a held catalog, made here by searching the units as
    // they come. It must precede WriteUnits, which opens the output: a refused text then leaves
    // OUT untouched and ends in kReadError, not kWriteError.
    if (format == ExchangeFormat::kPo || format == ExchangeFormat::kPot) {
        const bool asTemplate = format == ExchangeFormat::kPot;
        if (auto holding = units.FirstUnitHolding('\x04', !asTemplate)) {
            const Status refused = exchange::RefuseWhatPoCannotHold(std::span(&holding->second, 1), holding->first,
                                                                    asTemplate, OutName(out));
            return Report(refused.message, kReadError);
        }
    }
    exchange::CatalogHeader header;
    header.language = language;
    // Only the last part of the path goes into the file, so the exporting machine's directories do
    // not. Without --source the exported table itself gives the name.
    header.sourceName = FileNameOf(source ? source->path : table->path);
    return WriteUnits(parsed, header, units, *format, out, warnings);
}

// The project's translation with its source, each entry's note and state beside it.
int ExportProject(const Parsed& parsed) {
    // With --project the only positional is OUT, so it sits at index 0 here and at index 1 in
    // Export.
    const std::string& out = parsed.positional[0];
    std::string problem;
    const std::optional<ExchangeFormat> format = FormatOf(parsed, out, problem);
    const std::string language = LanguageOf(parsed, problem);
    if (!problem.empty()) return UsageProblem(problem);
    ProjectTables tables;
    // The dereference relies on RunExchangeCommand, which calls this function only when --project
    // was given. Read-only access suffices because an export changes nothing in the project.
    if (const int opened =
            OpenProjectTables(*parsed.Value("--project"), project::ProjectFile::Access::kReadOnly, tables);
        opened != kSuccess)
        return opened;
    // Comes after the project is opened, so that a --codepage on the command line has the last
    // word over the code page held in `tables`.
    if (!ChooseCodePage(parsed, tables.codePage)) return kUsageError;
    Status exportable = exchange::RefuseUnexportableTable(tables.translation, tables.project->TranslationPath());
    if (exportable.ok()) exportable = exchange::RefuseUnexportableTable(tables.source, tables.project->SourcePath());
    if (!exportable.ok()) return Report(exportable.message, kReadError);
    std::vector<std::string> warnings;
    // Unlike Export, this holds the whole catalog in memory, because AnnotateCatalog has to go
    // over the finished entries and put the project's notes and states beside them before anything
    // is written.
    Catalog catalog = exchange::CatalogOfTables(tables.translation, &tables.source, tables.codePage, warnings);
    project::AnnotateCatalog(*tables.project, tables.Paired(), catalog);
    catalog.language = language;
    catalog.sourceName = tables.project->SourcePath().filename().string();
    return WriteCatalog(parsed, catalog, *format, out, warnings);
}

// The options of the exchange file's form that the command line gives.
exchange::ExchangeOptions FileOptionsOf(const Parsed& parsed) {
    exchange::ExchangeOptions options;
    // WriteUnits and ReadUnits both take their options from here, so the flag reaches the reader
    // as well as the writer, and export and import both list it.
    options.formulaGuard = parsed.Flag("--formula-guard");
    return options;
}

int WriteUnits(const Parsed& parsed, const exchange::CatalogHeader& header, exchange::UnitSource& units,
               ExchangeFormat format, const std::string& out, std::vector<std::string>& warnings) {
    const exchange::ExchangeOptions options = FileOptionsOf(parsed);
    const exchange::ExchangeFormatEntry& entry = exchange::EntryOf(format);
    Status written;
    // Standard output cannot be taken back, so the text is collected in memory first and sent only
    // when the whole of it was made. A failure halfway leaves the output empty rather than cut
    // off.
    if (IsStandardStream(out)) {
        std::ostringstream result;
        written = exchange::WriteExchange(result, header, units, entry, OutName(out), warnings, options);
        if (written.ok()) {
            // Printed here because the return below leaves before the common call further down;
            // each path reports the warnings exactly once.
            ReportWarnings(warnings);
            return WriteStandardOutput(result.view());
        }
    } else {
        written = exchange::WriteExchangeFile(out, header, units, entry, warnings, options);
    }
    // Reached by file output, successful or not, and by a failed attempt at standard output, so
    // warnings gathered before a failure are still shown.
    ReportWarnings(warnings);
    return written.ok() ? kSuccess : Report(written.message, kWriteError);
}

int WriteCatalog(const Parsed& parsed, const Catalog& catalog, ExchangeFormat format, const std::string& out,
                 std::vector<std::string>& warnings) {
    // A text the format cannot hold is a format error, told before anything is written.
    if (format == ExchangeFormat::kPo || format == ExchangeFormat::kPot) {
        // Has to come before WriteUnits: the exit code is then kReadError, as for other format
        // errors, instead of the kWriteError a failed write gives.
        const Status refused = exchange::RefuseWhatPoCannotHold(catalog, format == ExchangeFormat::kPot, OutName(out));
        if (!refused.ok()) return Report(refused.message, kReadError);
    }
    // The catalog serves twice in the call below, as the header and, through this adapter, as the
    // source of units.
    exchange::HeldUnits units(catalog);
    return WriteUnits(parsed, catalog, units, format, out, warnings);
}

// The IDs as MarkerName shows them, a list worth reading.
std::string ListedIds(const std::vector<std::string>& ids) {
    // With 103 IDs the list holds 100 of them parted by commas and ends in " and 3 more"; with
    // none it is empty.
    std::string list;
    for (std::size_t i = 0; i < ids.size() && i < kShownWarnings; ++i) list += (i == 0 ? "" : ", ") + ids[i];
    if (ids.size() > kShownWarnings) list += " and " + std::to_string(ids.size() - kShownWarnings) + " more";
    return list;
}

// Builds one line on standard error. The part on changed sources appears only when a source table
// was compared, the part on unknown IDs only when there was a table to look them up in, as the
// counts would mean nothing otherwise.
void ReportImport(const std::string& inName, const exchange::ImportCounts& counts,
                  const exchange::ImportOptions& options, const std::optional<std::string>& into) {
    ReportWarnings(counts.warnings);
    std::cerr << "murvo: " << inName << ": " << counts.translated << " translated, " << counts.untranslated
              << " untranslated, " << counts.fuzzy << " fuzzy (" << (options.takeFuzzy ? "taken" : "left out") << ")";
    if (options.source != nullptr)
        std::cerr << ", " << counts.sourceChanged << " source changed ("
                  << (options.keepChangedSource ? "taken" : "left out") << ")";
    if (into) {
        std::cerr << ", " << counts.unknownIds.size() << " unknown to " << *into;
        if (!counts.unknownIds.empty()) std::cerr << ": " << ListedIds(counts.unknownIds);
    }
    std::cerr << ".\n";
}

// Writes the table atomically; a table the format cannot hold is a format error, a failed
// write a write error.
int SaveOutput(const TableArgument& out, const StringTable& table) {
    const Status saved = exchange::SaveTable(out.path, out.format, table);
    if (saved.ok()) return kSuccess;
    // Which of the two it was is asked only now, since the save refuses such a table itself.
    const auto count = static_cast<std::uint32_t>(table.GetItemCount());
    const int unwritable = out.format == FileFormat::kGame ? FirstUnwritableGameRow(table, count)
                                                           : FirstUnwritableLinePairRow(table, count);
    // A row number of 0 or more names a text the format cannot hold, so the table is at fault; a
    // negative one means that all rows would fit and the writing itself failed.
    return Report(saved.message, unwritable >= 0 ? kReadError : kWriteError);
}

// Reads IN, standard input for "-", giving its units to `units`: kSuccess or the failure,
// reported.
int ReadUnits(const Parsed& parsed, const std::string& in, ExchangeFormat format, exchange::UnitSink& units) {
    // Only the name shown in messages; whether to read the stream or a file is decided again from
    // `in` itself.
    const std::string inName = IsStandardStream(in) ? "standard input" : in;
    const exchange::ExchangeOptions options = FileOptionsOf(parsed);
    const exchange::ExchangeFormatEntry& entry = exchange::EntryOf(format);
    std::vector<std::string> warnings;
    const Status read = IsStandardStream(in) ? exchange::ReadExchange(std::cin, entry, inName, units, warnings, options)
                                             : exchange::ReadExchangeFile(in, entry, units, warnings, options);
    // Comes before the outcome is looked at, so the warnings met on the way to a failure are shown
    // ahead of the failure.
    ReportWarnings(warnings);
    return read.ok() ? kSuccess : Report(read.message, kReadError);
}

int ReadCatalog(const Parsed& parsed, const std::string& in, ExchangeFormat format, Catalog& catalog) {
    // Filled aside and moved over only on success, so a read that fails halfway leaves the
    // caller's catalog as it was.
    Catalog read;
    exchange::CatalogFiller filler(read);
    const int outcome = ReadUnits(parsed, in, format, filler);
    if (outcome == kSuccess) catalog = std::move(read);
    return outcome;
}

bool ReadChangedSource(const Parsed& parsed, exchange::ImportOptions& options);

// The translations of IN into the project's translation table, written back in place, and the
// notes and states IN carries into the project.
int ImportProject(const Parsed& parsed) {
    // With --project the only positional is IN; the table to write is the project's own
    // translation, found below.
    const std::string& in = parsed.positional[0];
    std::string problem;
    const std::optional<ExchangeFormat> format = FormatOf(parsed, in, problem);
    if (!problem.empty()) return UsageProblem(problem);
    const std::string projectFile = parsed.Value("--project").value_or("");
    ProjectTables tables;
    if (const int opened = OpenProjectTables(projectFile, project::ProjectFile::Access::kReadWrite, tables);
        opened != kSuccess)
        return opened;
    if (!ChooseCodePage(parsed, tables.codePage)) return kUsageError;
    const std::string translationPath = tables.project->TranslationPath().string();
    const std::optional<TableArgument> out = TableOf(translationPath, problem);
    // The name comes from the project file and not from the command line, so a bad one is a
    // kReadError naming the project instead of a usage problem.
    if (!out) return Report(projectFile + ": " + problem, kReadError);
    Catalog catalog;
    // The catalog is held whole, unlike in Import, because it is gone through twice: for the
    // translations by ImportCatalog and for the notes and states by ImportReview.
    if (const int read = ReadCatalog(parsed, in, *format, catalog); read != kSuccess) return read;
    const std::string inName = IsStandardStream(in) ? "standard input" : in;
    exchange::ImportOptions options;
    // A fuzzy translation comes in as a draft; a text exported from another source is named.
    options.takeFuzzy = true;
    options.intoTable = true;
    options.source = &tables.source;
    if (!ReadChangedSource(parsed, options)) return kUsageError;
    exchange::ImportCounts counts;
    if (Status imported =
            exchange::ImportCatalog(catalog, tables.codePage, options, inName, tables.translation, counts);
        !imported.ok())
        return Report(imported.message, kReadError);
    // Leaves both the translation table and the project's states untouched when IN fits no entry,
    // most likely a file meant for another table. The counts are still printed, and the exit code
    // is kProblemsFound.
    if (counts.matched == 0) {
        ReportImport(inName, counts, options, translationPath);
        return Report("nothing in " + inName + " matched an entry of " + translationPath + "; it was not written.",
                      kProblemsFound);
    }
    // The table is saved before the review states are taken: should the save fail, the project
    // keeps its old states and does not describe translations that never reached the file.
    if (const int saved = SaveOutput(*out, tables.translation); saved != kSuccess) return saved;
    ReportImport(inName, counts, options, translationPath);
    std::size_t changed = 0;
    if (Status taken = project::ImportReview(*tables.project, tables.Paired(), catalog, tables.codePage, changed);
        !taken.ok())
        return Report(taken.message, kWriteError);
    std::cerr << "murvo: " << projectFile << ": " << changed << " states and notes taken.\n";
    return kSuccess;
}

// How import treats an entry whose source changed, from --changed-source; false with the usage
// problem reported.
bool ReadChangedSource(const Parsed& parsed, exchange::ImportOptions& options) {
    const std::optional<std::string> choice = parsed.Value("--changed-source");
    // "skip" is the default, so it and a missing option both leave `options` as they are; only
    // "keep" changes anything.
    if (!choice || *choice == "skip") return true;
    if (*choice == "keep") {
        options.keepChangedSource = true;
        return true;
    }
    UsageProblem("--changed-source takes keep or skip, not " + *choice);
    return false;
}

// Checks the arguments, loads the tables that --into and --source name, then streams IN into
// `table` and saves it to OUT. OUT is written only by the SaveOutput near the end, so every
// earlier return leaves it as it was.
int Import(const Parsed& parsed) {
    const std::string& in = parsed.positional[0];
    std::string problem;
    const std::optional<ExchangeFormat> format = FormatOf(parsed, in, problem);
    // Each name is looked at only when those before it were accepted, so that `problem` keeps the
    // first complaint.
    const std::optional<TableArgument> out = format ? TableOf(parsed.positional[1], problem) : std::nullopt;
    const std::optional<std::string> intoArgument = parsed.Value("--into");
    std::optional<TableArgument> into;
    if (out && intoArgument) into = TableOf(*intoArgument, problem);
    std::optional<TableArgument> source;
    if (out && parsed.Value("--source")) source = TableOf(*parsed.Value("--source"), problem);
    // Whether a source changed can only be told against a table to compare with, so the option
    // alone would do nothing.
    if (problem.empty() && parsed.Value("--changed-source") && !source)
        problem = "--changed-source needs --source, the table the file was exported from";
    if (!problem.empty()) return UsageProblem(problem);
    exchange::ImportOptions options;
    options.takeFuzzy = parsed.Flag("--fuzzy");
    options.intoTable = into.has_value();
    if (!ReadChangedSource(parsed, options)) return kUsageError;
    CodePage codePage;
    if (!ChooseCodePage(parsed, codePage)) return kUsageError;

    const std::string inName = IsStandardStream(in) ? "standard input" : in;
    // Stays empty without --into and is then built from the units of IN alone; with --into it
    // already holds that table's rows when the first unit arrives.
    StringTable table;
    StringTable sourceTable;
    Status loaded;
    // With neither option nothing is loaded, and the default Status has to count as ok for the
    // import to go on.
    if (into && source) loaded = LoadBoth(*into, table, *source, sourceTable);
    else if (into) loaded = Load(*into, table);
    else if (source) loaded = Load(*source, sourceTable);
    if (!loaded.ok()) return Report(loaded.message, kReadError);
    // A pointer to a local of this function, valid while `import` works below. It must be set
    // before `import` is made, which is handed the options at that point.
    if (source) options.source = &sourceTable;
    // The units go into the table as the file is read, never held all at once; a failed import
    // writes nothing, so the table may take them at once.
    if (into)
        options.readTableAgain = [&](StringTable& again) {
            // Emptied first, so that the rows read again do not join the ones already there. The
            // lambda holds `into` by reference and therefore must not outlive this call.
            again = StringTable();
            return Load(*into, again);
        };
    std::error_code noSize;
    // The size is only a hint. Standard input and anything that is not a regular file have none to
    // give, and an error goes into `noSize` and leaves the hint unset instead of failing the
    // import; a real problem with the file shows when it is read.
    if (!IsStandardStream(in) && std::filesystem::is_regular_file(in, noSize)) {
        const std::uintmax_t size = std::filesystem::file_size(in, noSize);
        if (!noSize) options.expectedTextBytes = size;
    }
    exchange::ImportCounts counts;
    exchange::TableImport import(codePage, options, inName, table, counts);
    if (const int read = ReadUnits(parsed, in, *format, import); read != kSuccess) return read;
    // Finish must follow the last unit, and `counts` is read only after it. A failed read has
    // already returned above, so Finish is not called on half a file.
    if (Status imported = import.Finish(); !imported.ok()) return Report(imported.message, kReadError);
    // Without --into and --source there was no table to match against, so a count of zero is no
    // sign of a wrong file and the import goes on.
    if (counts.matched == 0 && (into || source)) {
        ReportImport(inName, counts, options, intoArgument);
        return Report("nothing in " + inName + " matched an entry of " + (into ? into->path : source->path) + "; " +
                          out->path + " was not written.",
                      kProblemsFound);
    }
    // The summary follows only a successful save; otherwise it would tell of translations that are
    // not in OUT.
    const int saved = SaveOutput(*out, table);
    if (saved == kSuccess) ReportImport(inName, counts, options, intoArgument);
    return saved;
}

// Appends a text as a JSON string, its plain runs at once.
void AppendQuoted(std::string_view text, std::string& quoted) {
    // Eight bytes at a time, none of which may need an escape: no quote, backslash or control.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    // Tells whether any of the eight bytes is zero. Subtracting 1 turns a 0x00 byte into 0xFF,
    // whose high bit survives the masks, and `~word` drops bytes that had the high bit from the
    // start. A word xored with eight copies of a character has a zero byte exactly where that
    // character stood.
    const auto anyZero = [&](std::uint64_t word) { return ((word - kOnes) & ~word & kHighBits) != 0; };
    // The same trick with a larger step. For a bound of 0x20, a line feed 0x0A becomes 0xEA and is
    // found, 'A' 0x41 becomes 0x21 and is not, and 0xC3 is dropped by `~word`, so UTF-8 beyond
    // ASCII stays in the fast run. It holds for bounds up to 0x80.
    const auto anyBelow = [&](std::uint64_t word, std::uint8_t bound) {
        return ((word - kOnes * bound) & ~word & kHighBits) != 0;
    };
    quoted += '"';
    // Start of the plain run not yet copied: text[from, at) needs no escape and is appended in one
    // piece when a special byte or the end is met.
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // Skips eight plain bytes at a time. With a quote at index 10, the first word takes at to
        // 8, the second breaks, and bytes 8 and 9 pass singly before 10 is escaped. Fewer than
        // eight bytes left are also taken singly, as a whole word would read past the end.
        for (std::uint64_t word = 0; at + 8 <= text.size(); at += 8) {
            // Copied instead of read through a cast pointer, as text may start at any address. The
            // byte order does not matter, since the tests ask only whether some byte matches.
            std::memcpy(&word, text.data() + at, 8);
            if (anyBelow(word, 0x20) || anyZero(word ^ (kOnes * '"')) || anyZero(word ^ (kOnes * '\\'))) break;
        }
        // A text whose last eight bytes are plain ends exactly here, and text[at] would lie past
        // its end.
        if (at == text.size()) break;
        const char c = text[at];
        // Unsigned, because a plain char may be signed: bytes from 0x80 up would then compare as
        // negative, fall below 0x20 and be escaped as controls.
        const auto byte = static_cast<unsigned char>(c);
        if (c != '"' && c != '\\' && byte >= 0x20) continue;
        // Copies the run before the special byte; `from` then moves past that byte, which is
        // written below in its escaped form.
        quoted.append(text.substr(from, at - from));
        from = at + 1;
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            quoted += escape;
        }
    }
    // The run after the last escape, or the whole text when there was none. With `from` at the
    // very end this appends nothing, so an empty text gives just the two quotes.
    quoted.append(text.substr(from));
    quoted += '"';
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    AppendQuoted(text, quoted);
    return quoted;
}

// Only a count of 1 takes the singular: "0 errors", "1 error", "2 errors".
std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string CheckAsText(const exchange::CheckResult& result, const CodePage& codePage, std::size_t sourceCount,
                        std::size_t translationCount) {
    std::string text;
    for (const exchange::Severity severity : {exchange::Severity::kError, exchange::Severity::kWarning}) {
        const bool errors = severity == exchange::Severity::kError;
        // Goes by the count, not by the list, so whoever adds a problem must raise the matching
        // count too, or its lines are left out. AddLimitProblems does so for the limits.
        if ((errors ? result.errors : result.warnings) == 0) continue;
        text += errors ? "Errors:\n" : "Warnings:\n";
        for (const exchange::CheckProblem& problem : result.problems)
            if (problem.severity == severity) text += codePage.ToUtf8(problem.id) + ": " + problem.text + "\n";
    }
    text += Plural(result.errors, "error", "errors") + ", " + Plural(result.warnings, "warning", "warnings") + "; " +
            Plural(sourceCount, "entry", "entries") + " in the source, " + std::to_string(translationCount) +
            " in the translation\n";
    return text;
}

// Both arrays are always present, empty or not, and the two counts follow them, so a reader of the
// output need not test for missing keys.
std::string CheckAsJson(const exchange::CheckResult& result, const CodePage& codePage) {
    std::string json = "{";
    for (const exchange::Severity severity : {exchange::Severity::kError, exchange::Severity::kWarning}) {
        const bool errors = severity == exchange::Severity::kError;
        json += errors ? "\"errors\": [" : ", \"warnings\": [";
        bool first = true;
        for (const exchange::CheckProblem& problem : result.problems) {
            if (problem.severity != severity) continue;
            // The separator is written before each element rather than after it, which leaves no
            // comma behind the last one.
            json += first ? "\n" : ",\n";
            first = false;
            json += "  {\"id\": " + Quoted(codePage.ToUtf8(problem.id)) + ", \"problem\": " + Quoted(problem.text);
            // Rows count from 0 and the entries shown from 1, so row 4 is entry 5. A negative row
            // means the problem has none in the translation, and the key is left out.
            if (problem.translationRow >= 0) json += ", \"entry\": " + std::to_string(problem.translationRow + 1);
            json += "}";
        }
        json += first ? "]" : "\n]";
    }
    json += ", \"errorCount\": " + std::to_string(result.errors) +
            ", \"warningCount\": " + std::to_string(result.warnings) + "}\n";
    return json;
}

// The two tables check and diff compare, and the code page they are shown in. A game file's
// texts are read where they lie in the mapped file: neither table is copied.
struct ComparedTables {
    CodePage codePage;
    ReadOnlyTable first;
    ReadOnlyTable second;

    // Fails when either mapped file was cut short meanwhile, what was read of it then untrue.
    Status StillWhole() const {
        // `this->` is needed because the local being declared has the same name and would
        // otherwise be used in its own initializer.
        const Status first = this->first.StillWhole();
        return first.ok() ? second.StillWhole() : first;
    }
};

// Reads the tables the two positional arguments name, side by side: kSuccess, or the exit code
// of what failed.
int ReadComparedTables(const Parsed& parsed, ComparedTables& tables) {
    std::string problem;
    const std::optional<TableArgument> first = TableOf(parsed.positional[0], problem);
    const std::optional<TableArgument> second = first ? TableOf(parsed.positional[1], problem) : std::nullopt;
    // The names are settled first, then the code page, and only then is a file read, so usage
    // mistakes come back without loading anything.
    if (!problem.empty()) return UsageProblem(problem);
    if (!ChooseCodePage(parsed, tables.codePage)) return kUsageError;
    if (Status loaded = LoadBoth(*first, tables.first, *second, tables.second); !loaded.ok())
        return Report(loaded.message, kReadError);
    return kSuccess;
}

// The check's options from --max-growth; false with the usage problem reported.
bool ReadCheckOptions(const Parsed& parsed, exchange::CheckOptions& options) {
    const std::optional<std::string> growth = parsed.Value("--max-growth");
    // Leaves the limit unset, which lets ReadAndCheck put a project's own limit in its place.
    if (!growth) return true;
    double factor = 0;
    const auto [end, error] = std::from_chars(growth->data(), growth->data() + growth->size(), factor);
    // The whole value must be a number: "1.5x" parses as 1.5 but stops before the end and is
    // refused. Writing `!(factor > 0)` instead of `factor <= 0` also refuses "nan", which compares
    // false with everything.
    if (error != std::errc() || end != growth->data() + growth->size() || !(factor > 0)) {
        UsageProblem("--max-growth takes a number greater than 0, not " + *growth);
        return false;
    }
    options.maxGrowth = factor;
    return true;
}

// The tables a check read: from its two arguments, or from a project.
struct CheckedTables {
    ComparedTables compared;
    ProjectTables project;
    // Chooses which of the two members the accessors below read; the other stays as constructed.
    // ReadCheckedTables sets it, so no accessor may be used before that has run.
    bool fromProject = false;

    const CodePage& ShownIn() const { return fromProject ? project.codePage : compared.codePage; }
    TableTexts Source() const { return fromProject ? TableTexts(project.source) : compared.first.Texts(); }
    TableTexts Translation() const { return fromProject ? TableTexts(project.translation) : compared.second.Texts(); }
    // The rows, for what needs a StringTable: made from the texts the first time they are asked for.
    Status HoldRows() {
        // A project's tables are StringTables from the start. For two compared files this has to
        // succeed before SourceRows or TranslationRows is used.
        if (fromProject) return Status::Ok();
        const Status first = compared.first.HoldRows();
        return first.ok() ? compared.second.HoldRows() : first;
    }
    const StringTable& SourceRows() const { return fromProject ? project.source : compared.first.Rows(); }
    const StringTable& TranslationRows() const { return fromProject ? project.translation : compared.second.Rows(); }
};

// The project's limits on bytes, lines and pixels as errors of the check.
void AddLimitProblems(const ProjectTables& tables, exchange::CheckResult& result) {
    const project::ProjectSettings& settings = tables.project->Settings();
    if (std::any_of(settings.limits.begin(), settings.limits.end(),
                    [](const project::LengthLimit& limit) { return limit.pixels.has_value(); }))
        std::cerr << "murvo: warning: limits in pixels are measured in the editor, which knows the fonts.\n";
    for (project::LimitProblem& found : project::CheckLimits(settings, tables.Paired(), nullptr)) {
        exchange::CheckProblem problem;
        // Kept in the table's own code page, like the IDs of the other problems; CheckAsText and
        // CheckAsJson convert them to UTF-8 when they print.
        problem.id = tables.source.GetItemText(found.sourceRow, StringTable::kIdColumn);
        problem.translationRow = tables.translationRowOf[static_cast<std::size_t>(found.sourceRow)];
        problem.text = found.figure.Text();
        problem.kind = exchange::ProblemKind::kLengthLimit;
        result.problems.push_back(std::move(problem));
        // Raised by hand along with the list: CheckAsText decides by this count whether to print
        // the errors at all, and Check takes its exit code from it.
        ++result.errors;
    }
}

// Reads the two tables, from the positional arguments or the project.
int ReadCheckedTables(const Parsed& parsed, CheckedTables& tables) {
    if (const std::optional<std::string> projectFile = parsed.Value("--project")) {
        // Set ahead of the opening, so that all later choices between project and files follow the
        // command line.
        tables.fromProject = true;
        ProjectTables& opened = tables.project;
        if (const int read = OpenProjectTables(*projectFile, project::ProjectFile::Access::kReadOnly, opened);
            read != kSuccess)
            return read;
        return ChooseCodePage(parsed, opened.codePage) ? kSuccess : kUsageError;
    }
    return ReadComparedTables(parsed, tables.compared);
}

// The part Check and Stats share: options, tables, quality tools, the check itself, then the
// project's limits. A result other than kSuccess has already been reported, and the caller just
// returns it.
int ReadAndCheck(const Parsed& parsed, CheckedTables& tables, exchange::CheckOptions& options,
                 exchange::CheckResult& result) {
    if (!ReadCheckOptions(parsed, options)) return kUsageError;
    if (const int read = ReadCheckedTables(parsed, tables); read != kSuccess) return read;
    // A limit on the command line wins; the project's own fills the gap only when none was given.
    if (tables.fromProject && !options.maxGrowth) options.maxGrowth = tables.project.project->Settings().maxGrowth;
    QualityRequest request{parsed.Value("--checks"), parsed.Value("--spelling"), parsed.Value("--may-stay"), {}, {}};
    // A project's own choices hold unless the command line makes others.
    if (tables.fromProject) {
        const project::ProjectSettings& chosen = tables.project.project->Settings();
        // An empty setting in the project counts as no choice, so the request then stays without
        // one. The spelling language below follows the same rule.
        if (!request.checks && !chosen.checks.empty()) request.checks = chosen.checks;
        if (!request.language && !chosen.spellingLanguage.empty()) request.language = chosen.spellingLanguage;
        request.mayStay = chosen.mayStay;
        request.dictionaryWords = chosen.dictionaryWords;
    }
    QualityTools tools;
    if (const int made = MakeQualityTools(request, tables.ShownIn(), tables.Translation(), tools); made != kSuccess)
        return made;
    options.quality = tools.quality.get();
    options.spelling = tools.spelling.get();
    result = tables.fromProject ? exchange::CheckTranslation(tables.Source(), *tables.project.sourceRows,
                                                             tables.Translation(), options)
                                : exchange::CheckTranslation(tables.Source(), tables.Translation(), options);
    // `tools` owns both objects and dies with this function, while `options` belongs to the caller
    // and lives on. Clearing the pointers keeps them from dangling.
    options.quality = nullptr;
    options.spelling = nullptr;
    // Asked after the check, because the texts were read in the mapped files all along: a file cut
    // short meanwhile makes the findings worthless, and they are dropped with a kReadError.
    if (Status whole = tables.compared.StillWhole(); !whole.ok()) return Report(whole.message, kReadError);
    if (tables.fromProject) AddLimitProblems(tables.project, result);
    return kSuccess;
}

int Check(const Parsed& parsed) {
    CheckedTables tables;
    exchange::CheckOptions options;
    exchange::CheckResult result;
    if (const int checked = ReadAndCheck(parsed, tables, options, result); checked != kSuccess) return checked;
    MemoryCheckOptions memoryChecks{parsed.Value("--glossary").value_or(""), nullptr, parsed.Flag("--consistency")};
    // Declared outside the block below because `memoryChecks` keeps a pointer to it that
    // AddMemoryChecks still uses further down.
    memory::Glossary projectGlossary;
    if (tables.fromProject) {
        if (Status read = project::ReadProjectGlossary(tables.project.project->File(), projectGlossary); !read.ok())
            return Report(read.message, kReadError);
        memoryChecks.terms = &projectGlossary;
    }
    // The glossary and the consistency take rows: a project's tables are rows already.
    if (tables.fromProject || !memoryChecks.glossary.empty() || memoryChecks.consistency) {
        // Making rows copies the texts of two compared files, so it is done only when a glossary
        // or the consistency check asks for them.
        if (Status held = tables.HoldRows(); !held.ok()) return Report(held.message, kReadError);
        if (const int added =
                AddMemoryChecks(memoryChecks, tables.SourceRows(), tables.TranslationRows(), tables.ShownIn(), result);
            added != kSuccess)
            return added;
    }
    const std::string shown =
        parsed.Flag("--json")
            ? CheckAsJson(result, tables.ShownIn())
            : CheckAsText(result, tables.ShownIn(), static_cast<std::size_t>(tables.Source().GetItemCount()),
                          static_cast<std::size_t>(tables.Translation().GetItemCount()));
    if (const int written = WriteStandardOutput(shown); written != kSuccess) return written;
    // Errors always fail the check, warnings only with --strict: 0 errors and 3 warnings give
    // kSuccess without it and kProblemsFound with it. The report is written in full either way.
    const bool failed = result.errors != 0 || (parsed.Flag("--strict") && result.warnings != 0);
    return failed ? kProblemsFound : kSuccess;
}

// Whether stats lists a kind of problem: growth only with a limit for it, the usual checks and
// the spelling only when asked for, length limits only in a project that has them.
bool Listed(exchange::ProblemKind kind, const Parsed& parsed, const exchange::CheckOptions& options,
            const CheckedTables& tables) {
    if (kind == exchange::ProblemKind::kGrowth) return options.maxGrowth.has_value();
    // Null when two files are compared, hence the `project &&` tests below: only the command line
    // can then ask for checks or spelling.
    const project::ProjectSettings* project = tables.fromProject ? &tables.project.project->Settings() : nullptr;
    if (kind == exchange::ProblemKind::kQuality)
        return parsed.Value("--checks").has_value() || (project && !project->checks.empty());
    if (kind == exchange::ProblemKind::kSpelling)
        return parsed.Value("--spelling").has_value() || (project && !project->spellingLanguage.empty());
    if (kind == exchange::ProblemKind::kLengthLimit)
        return tables.fromProject && !tables.project.project->Settings().limits.empty();
    // stats asks for no glossary and no consistency.
    if (kind == exchange::ProblemKind::kGlossary || kind == exchange::ProblemKind::kConsistency) return false;
    // The remaining kinds are always listed, also with a count of 0, so that their lines do not
    // come and go with the findings.
    return true;
}

// "N of M translated (P%)": M the source's entries, N those whose translation is not empty and
// differs from the source; in a project, how many are approved, need review, are drafts and
// untranslated; then the count of each kind of problem the check finds.
int Stats(const Parsed& parsed) {
    CheckedTables tables;
    exchange::CheckOptions options;
    exchange::CheckResult result;
    if (const int checked = ReadAndCheck(parsed, tables, options, result); checked != kSuccess) return checked;
    std::size_t counts[exchange::kProblemKindCount] = {};
    // Uses the kind as an index, so the values of ProblemKind must run from 0 to below
    // kProblemKindCount. The loop further down turns the indexes back into kinds.
    for (const exchange::CheckProblem& problem : result.problems) ++counts[static_cast<int>(problem.kind)];

    const auto entries = static_cast<std::size_t>(tables.Source().GetItemCount());
    const std::size_t translated = result.translated;
    char share[32];
    // An empty source counts as fully translated, which also avoids dividing zero by zero.
    // Otherwise 1 of 3 entries gives "33.3".
    std::snprintf(share, sizeof share, "%.1f",
                  entries == 0 ? 100.0 : 100.0 * static_cast<double>(translated) / static_cast<double>(entries));
    std::string text = std::to_string(translated) + " of " + std::to_string(entries) + " translated (" + share + "%)\n";
    if (tables.fromProject) text += project::ProgressLine(tables.project.project->Counts()) + "\n";
    for (int kind = 0; kind < exchange::kProblemKindCount; ++kind) {
        const auto shown = static_cast<exchange::ProblemKind>(kind);
        if (!Listed(shown, parsed, options, tables)) continue;
        text += std::string(exchange::ProblemKindName(shown)) + ": " + std::to_string(counts[kind]) + "\n";
    }
    // Problems found do not change the exit code here, unlike in Check: stats fails only when
    // reading, checking or writing does.
    return WriteStandardOutput(text);
}

// Every Value of TABLE made visibly foreign, written to OUT in the game's own format.
int Pseudo(const Parsed& parsed) {
    std::string problem;
    const std::optional<TableArgument> table = TableOf(parsed.positional[0], problem);
    const std::optional<TableArgument> out = table ? TableOf(parsed.positional[1], problem) : std::nullopt;
    if (!problem.empty()) return UsageProblem(problem);
    exchange::PseudoOptions options;
    options.accents = parsed.Flag("--accents");
    if (const std::optional<std::string> expand = parsed.Value("--expand")) {
        // As with --max-growth, the number must use up the whole value, so "2x" is refused. The
        // negated comparison also turns away a value that is not a number.
        const auto [end, error] = std::from_chars(expand->data(), expand->data() + expand->size(), options.expand);
        if (error != std::errc() || end != expand->data() + expand->size() || !(options.expand >= 1) ||
            options.expand > 100)
            return UsageProblem("--expand takes a number from 1 to 100, not " + *expand);
    }
    CodePage codePage;
    if (!ChooseCodePage(parsed, codePage)) return kUsageError;
    StringTable values;
    if (const Status loaded = Load(*table, values); !loaded.ok()) return Report(loaded.message, kReadError);
    exchange::PseudoTranslator(codePage, options).TranslateValues(values);
    // The format follows the name of OUT, not that of TABLE, so the two may differ.
    return SaveOutput(*out, values);
}

// Appends the line of the diff's report for `change` between `old` and `now`.
void AppendChange(const exchange::TableChange& change, TableTexts old, TableTexts now, const CodePage& codePage,
                  std::string& text) {
    // Kept from line to line, so that a million lines make no allocation each.
    thread_local std::string tagged;
    // Each thread needs its own pair of buffers, because Diff calls this function from several
    // threads at once.
    thread_local std::string utf8;
    const auto appendValue = [&](TableTexts table, int row) {
        CodesToTags(table.PeekItemText(row, StringTable::kValueColumn), tagged);
        // AppendUtf8 adds to what is there, so the buffer still holds the previous value unless it
        // is emptied. Clearing usually keeps the memory, which is the point of reusing it.
        utf8.clear();
        codePage.AppendUtf8(tagged, utf8);
        AppendQuoted(utf8, text);
    };
    // A removed entry has no new row, so its ID comes from the old table; added and changed
    // entries take it from the new one.
    const TableTexts idTable = change.newRow >= 0 ? now : old;
    const int idRow = change.newRow >= 0 ? change.newRow : change.oldRow;
    text += change.kind == exchange::ChangeKind::kAdded     ? "added: "
            : change.kind == exchange::ChangeKind::kRemoved ? "removed: "
                                                            : "changed: ";
    codePage.AppendUtf8(idTable.PeekItemText(idRow, StringTable::kIdColumn), text);
    text += ": ";
    // The three tests together give an added entry its new value only, a removed one its old value
    // only, and a changed one both, as in: changed: ID: "old" -> "new". Values are quoted, the ID
    // is not.
    if (change.kind != exchange::ChangeKind::kAdded) appendValue(old, change.oldRow);
    if (change.kind == exchange::ChangeKind::kChanged) text += " -> ";
    if (change.kind != exchange::ChangeKind::kRemoved) appendValue(now, change.newRow);
    text += '\n';
}

// Prints one line for each change and then a summary. The exit code is kProblemsFound when the
// tables differ and kSuccess when they do not, so a script can test for equality.
int Diff(const Parsed& parsed) {
    ComparedTables tables;
    if (const int read = ReadComparedTables(parsed, tables); read != kSuccess) return read;
    const TableTexts old = tables.first.Texts();
    const TableTexts now = tables.second.Texts();
    const std::vector<exchange::TableChange> changes = exchange::DiffTables(old, now);
    std::size_t counts[3] = {};
    // The kind serves as the index, and the summary at the end relies on the order added, removed,
    // changed.
    for (const exchange::TableChange& change : changes) ++counts[static_cast<int>(change.kind)];
    // The lines are made in rounds, a slice of each round on each thread, and written in their
    // order while the next round is made; two rounds' text is all that is held.
    constexpr std::size_t kChangesPerSlice = std::size_t{1} << 12;
    const std::size_t parts = PartsFor(changes.size());
    std::vector<std::string> texts[2] = {std::vector<std::string>(parts), std::vector<std::string>(parts)};
    // Only the writing part changes this while a round runs; the loop looks at it between rounds,
    // after InParts has returned, and stops at the first failed write.
    int written = kSuccess;
    const auto write = [&](const std::vector<std::string>& round) {
        for (const std::string& text : round)
            if (written == kSuccess) written = WriteStandardOutput(text);
    };
    std::size_t made = 0;
    // Each round covers `parts` slices of 4096 changes. With 4 parts and 10000 changes one round
    // of 16384 is enough: slices of 4096, 4096 and 1808 changes, and an empty one.
    for (std::size_t round = 0; round < changes.size() && written == kSuccess; round += parts * kChangesPerSlice) {
        // Rounds take the two buffers in turn. Since `made` has gone up by one here, texts[made %
        // 2] below is the other buffer, holding the round before.
        std::vector<std::string>& making = texts[made++ % 2];
        // One part more than there are slices: the extra one writes the previous round while the
        // others make this one. No string is both written out and filled at the same time, as the
        // two work on different buffers.
        InParts(parts + 1, [&](std::size_t part) {
            if (part == parts) {
                // In the first round `made` is 1 and there is no earlier text to write.
                if (made > 1) write(texts[made % 2]);
                return;
            }
            // Both bounds are held to the number of changes, so slices beyond the end of the last
            // round come out empty.
            const std::size_t begin = std::min(changes.size(), round + part * kChangesPerSlice);
            const std::size_t end = std::min(changes.size(), begin + kChangesPerSlice);
            // Needed for empty slices too: the string still holds its text from two rounds ago,
            // which would be printed again.
            making[part].clear();
            for (std::size_t at = begin; at < end; ++at)
                AppendChange(changes[at], old, now, tables.codePage, making[part]);
        });
    }
    // The loop writes each round only during the one after it, so the last is still waiting here.
    // Without changes `made` is 0 and nothing is written; after a failed write the lambda does
    // nothing.
    if (made > 0) write(texts[(made - 1) % 2]);
    if (written != kSuccess) return written;
    // By now the lines are out, but if a mapped file was cut short the summary is withheld and the
    // exit code tells that they cannot be relied on.
    if (Status whole = tables.StillWhole(); !whole.ok()) return Report(whole.message, kReadError);
    const std::string summary = std::to_string(counts[0]) + " added, " + std::to_string(counts[1]) + " removed, " +
                                std::to_string(counts[2]) + " changed\n";
    if (const int written = WriteStandardOutput(summary); written != kSuccess) return written;
    return changes.empty() ? kSuccess : kProblemsFound;
}

}  // namespace

// The same pairwise loading for callers outside this file. A name without a known format comes
// back as a failed Status instead of being printed, with the full stop the bare message lacks.
Status LoadTablePair(const std::string& first, StringTable& firstTable, const std::string& second,
                     StringTable& secondTable, const std::function<void()>& thenFirst) {
    std::string problem;
    const std::optional<TableArgument> firstArgument = TableOf(first, problem);
    const std::optional<TableArgument> secondArgument = firstArgument ? TableOf(second, problem) : std::nullopt;
    if (!problem.empty()) return Status::Fail(problem + ".");
    return LoadBoth(*firstArgument, firstTable, *secondArgument, secondTable, thenFirst);
}

bool IsExchangeCommand(const std::string& command) {
    for (const CommandOptions& each : kExchangeCommands)
        if (command == each.command) return true;
    return false;
}

// Read from the same rows Parse uses, so the answer cannot drift from what the command accepts. A
// command not in the list gives false.
bool TakesCodePage(const std::string& command) {
    for (const CommandOptions& each : kExchangeCommands)
        if (command == each.command) return each.valued.count("--codepage") != 0;
    return false;
}

// Finds the command's row, parses the words by it and runs the matching function. The
// function-level try spans the whole body, so running out of memory in a command becomes a message
// and kReadError instead of ending the program.
int RunExchangeCommand(const std::string& command, const std::vector<std::string>& words) try {
    for (const CommandOptions& each : kExchangeCommands) {
        if (command != each.command) continue;
        const Parsed parsed = Parse(each, words);
        if (!parsed.problem.empty()) return UsageProblem(parsed.problem);
        // Only export and import have a function of their own for projects; check and stats make
        // the choice inside ReadCheckedTables.
        const bool project = parsed.Value("--project").has_value();
        if (command == "export") return project ? ExportProject(parsed) : Export(parsed);
        if (command == "import") return project ? ImportProject(parsed) : Import(parsed);
        if (command == "check") return Check(parsed);
        if (command == "stats") return Stats(parsed);
        if (command == "pseudo") return Pseudo(parsed);
        // What remains is diff, the only listed command without a test above.
        return Diff(parsed);
    }
    return UsageProblem("unknown command " + command);
} catch (const std::bad_alloc&) {
    return Report("Not enough memory for " + command + ".", kReadError);
}

}  // namespace murvo::cli
