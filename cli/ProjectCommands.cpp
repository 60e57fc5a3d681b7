// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectCommands.h"

#include <algorithm>
#include <fstream>
#include <iostream>

#include "Commands.h"
#include "ExchangeCommands.h"
#include "LengthLimits.h"
#include "ProjectGlossary.h"
#include "QualityChecks.h"

namespace murvo::cli {

namespace {

namespace fs = std::filesystem;
using project::ProjectFile;

// Makes a translation project, changes its settings, and opens its tables for other commands.
// RunProjectCommand sorts the words into options and positionals and picks a function by the first
// positional. The functions that change an existing project edit a copy of its settings and save
// that copy whole once their checks have passed, so an earlier failure saves nothing.
// OpenProjectTables loads and pairs the two tables, reconciles them with the project and reports
// what differs. Failures are told on standard error and come back as exit codes.
constexpr std::size_t kListedRemovals = 20;

// Hands `code` back unchanged, so that a caller can tell the message and leave in one return
// statement.
int Report(const std::string& message, int code) {
    std::cerr << "murvo: " << message << '\n';
    return code;
}

// Points to the help instead of printing it, so the problem stays the first thing read.
int UsageProblem(const std::string& problem) {
    std::cerr << "murvo: " << problem << "\n(murvo project --help tells how to use it.)\n";
    return kUsageError;
}

// Writes to standard error, which keeps these notices out of the result a command prints on
// standard output. Counts of zero are passed over, so an unchanged project prints nothing.
void ReportReconcile(const std::string& file, const project::ReconcileReport& report,
                     const exchange::CodePage& codePage) {
    if (report.sourceChanged != 0)
        std::cerr << "murvo: " << file << ": " << report.sourceChanged
                  << " approved entries need review again: their source text changed.\n";
    if (report.translationChanged != 0)
        std::cerr << "murvo: " << file << ": " << report.translationChanged
                  << " approved entries are drafts again: their translation changed outside the project.\n";
    // The list is cut at kListedRemovals but the count before it is the full one: 25 removals
    // print the number 25, then 20 IDs, then "and 5 more".
    if (report.removed.empty()) return;
    std::cerr << "murvo: " << file << ": " << report.removed.size() << " entries are no longer in the source:";
    for (std::size_t i = 0; i < report.removed.size() && i < kListedRemovals; ++i) {
        const auto& [id, occurrence] = report.removed[i];
        // IDs are kept in the game's code page and must be turned into UTF-8 before they are
        // printed.
        std::cerr << (i == 0 ? " \"" : ", \"") << codePage.ToUtf8(id) << "\"";
        // Occurrences count from 0 and are shown from 1: the second entry with the same ID has
        // occurrence 1 and prints "(#2)". The first one gets no mark.
        if (occurrence != 0) std::cerr << " (#" << occurrence + 1 << ")";
    }
    if (report.removed.size() > kListedRemovals)
        std::cerr << " and " << report.removed.size() - kListedRemovals << " more";
    std::cerr << ".\n";
}

// The value of `option` among `words` from `at`; the words left are the positionals.
struct ProjectArguments {
    // Holds the verb first, then PROJECT, then PATTERN for limit. The size checks in the functions
    // below therefore count the verb too: 2 means a project alone.
    std::vector<std::string> positional;
    // An unset value means the option was not given, which the setters take as "leave the
    // project's setting alone". That differs from an option given with an empty value.
    std::optional<std::string> source, translation, codePage, maxGrowth, bytes, lines, pixels, font, size;
    std::optional<std::string> checks, spelling, mayStay, words, sourceLanguage, targetLanguage;
    // The first problem met, empty when there was none. Parsing stops there, so the other fields
    // are incomplete once this is set.
    std::string problem;
};

// Accepts the options of all the verbs in any order, before or after the positionals. An option
// given twice keeps its last value.
ProjectArguments ParseProjectArguments(const std::vector<std::string>& words) {
    ProjectArguments parsed;
    // Pairs each option with the field that takes its value, through pointers to members. A new
    // option needs a field in ProjectArguments and a row here.
    const std::pair<const char*, std::optional<std::string> ProjectArguments::*> options[] = {
        {"--source", &ProjectArguments::source},
        {"--translation", &ProjectArguments::translation},
        {"--codepage", &ProjectArguments::codePage},
        {"--max-growth", &ProjectArguments::maxGrowth},
        {"--bytes", &ProjectArguments::bytes},
        {"--lines", &ProjectArguments::lines},
        {"--pixels", &ProjectArguments::pixels},
        {"--font", &ProjectArguments::font},
        {"--size", &ProjectArguments::size},
        {"--checks", &ProjectArguments::checks},
        {"--spelling", &ProjectArguments::spelling},
        {"--may-stay", &ProjectArguments::mayStay},
        {"--words", &ProjectArguments::words},
        {"--source-language", &ProjectArguments::sourceLanguage},
        {"--target-language", &ProjectArguments::targetLanguage},
    };
    for (std::size_t i = 0; i < words.size() && parsed.problem.empty(); ++i) {
        bool known = false;
        for (const auto& [name, member] : options) {
            if (words[i] != name) continue;
            known = true;
            // The word after the option is taken as its value even when it starts with a dash, so
            // "--max-growth -1" reaches the number check instead of being called an unknown
            // option.
            if (i + 1 == words.size()) parsed.problem = words[i] + " needs a value";
            else parsed.*member = words[++i];
        }
        if (known) continue;
        // A lone "-" is a positional; only longer words that start with a dash are refused as
        // options.
        if (words[i].size() > 1 && words[i][0] == '-') parsed.problem = "unknown option " + words[i] + " for project";
        else parsed.positional.push_back(words[i]);
    }
    return parsed;
}

bool ParseCount(const std::optional<std::string>& word, const char* option, std::optional<std::uint32_t>& count,
                std::string& problem) {
    // An option that was not given is no error and leaves `count` as it was.
    if (!word) return true;
    count = project::ParseLimitCount(*word);
    // `problem` is written only on failure, so a chain of these calls joined by || keeps the
    // message of the first one that failed.
    if (!count) problem = std::string(option) + " takes a whole number greater than 0, not " + *word;
    return count.has_value();
}

// The same contract as ParseCount, for numbers that may have a fraction.
bool ParsePositive(const std::optional<std::string>& word, const char* option, std::optional<double>& number,
                   std::string& problem) {
    if (!word) return true;
    number = project::ParsePositiveNumber(*word);
    if (!number) problem = std::string(option) + " takes a number greater than 0, not " + *word;
    return number.has_value();
}

// The languages given, over those of `settings`; false with the problem when one is not a
// language tag ("en", "pt-BR").
bool TakeLanguages(const ProjectArguments& parsed, project::ProjectSettings& settings, std::string& problem) {
    // The pairs hold pointers to the optionals, so the strings are not copied for the check.
    for (const auto& [given, option] : {std::pair{&parsed.sourceLanguage, "--source-language"},
                                        std::pair{&parsed.targetLanguage, "--target-language"}}) {
        if (given->has_value() && !project::IsLanguageTag(**given)) {
            problem = std::string(option) + " takes a language tag (en, de, pt-BR), not " + **given;
            return false;
        }
    }
    // Both tags were checked before either is stored, so a false return leaves `settings`
    // untouched.
    if (parsed.sourceLanguage) settings.sourceLanguage = *parsed.sourceLanguage;
    if (parsed.targetLanguage) settings.targetLanguage = *parsed.targetLanguage;
    return true;
}

// Checks the arguments, then the code page, then that both tables load, and creates the project
// file last. A failure on the way leaves no half-made project behind.
int NewProject(const ProjectArguments& parsed) {
    if (parsed.positional.size() != 2) return UsageProblem("project new takes PROJECT");
    if (!parsed.source || !parsed.translation) return UsageProblem("project new needs --source and --translation");
    const fs::path file = parsed.positional[1];
    project::ProjectSettings settings;
    // The settings take the paths in the form StoredTablePath gives for this project file, while
    // the trial load below uses them as typed on the command line.
    settings.sourceTable = project::StoredTablePath(file, *parsed.source);
    settings.translationTable = project::StoredTablePath(file, *parsed.translation);
    std::string problem;
    if (!TakeLanguages(parsed, settings, problem)) return UsageProblem(problem);
    if (!ParsePositive(parsed.maxGrowth, "--max-growth", settings.maxGrowth, problem)) return UsageProblem(problem);
    if (parsed.codePage) {
        exchange::CodePage codePage;
        // Opened only to prove that the name is known. The settings store the name, and
        // OpenProjectTables opens the code page again from it.
        if (Status opened = exchange::CodePage::Open(*parsed.codePage, codePage); !opened.ok())
            return Report(opened.message, kUsageError);
        settings.codePage = *parsed.codePage;
    }
    // The tables are read once now, so that a project is never made over tables that do not open.
    StringTable source;
    StringTable translation;
    if (Status loaded = LoadTablePair(*parsed.source, source, *parsed.translation, translation); !loaded.ok())
        return Report(loaded.message, kReadError);
    if (Status created = ProjectFile::Create(file, settings); !created.ok())
        return Report(created.message, kWriteError);
    return kSuccess;
}

// Builds one limit from the options and merges it into the project's list. The arguments are
// checked in full before the project is opened for writing.
int SetLimit(const ProjectArguments& parsed) {
    if (parsed.positional.size() != 3) return UsageProblem("project limit takes PROJECT and PATTERN");
    project::LengthLimit limit;
    limit.pattern = parsed.positional[2];
    std::string problem;
    // Kept apart from limit.fontSize because that field cannot tell "not given" from 0.
    std::optional<double> size;
    if (!ParseCount(parsed.bytes, "--bytes", limit.bytes, problem) ||
        !ParseCount(parsed.lines, "--lines", limit.lines, problem) ||
        !ParseCount(parsed.pixels, "--pixels", limit.pixels, problem) ||
        !ParsePositive(parsed.size, "--size", size, problem))
        return UsageProblem(problem);
    // A pixel width can be measured only in a known font at a known size, so a pixel limit without
    // both is refused. Byte and line limits need neither.
    if (limit.pixels && (!parsed.font || !size)) return UsageProblem("--pixels needs --font and --size");
    limit.font = parsed.font.value_or("");
    limit.fontSize = size.value_or(0);
    std::unique_ptr<project::Project> opened;
    if (Status status = project::Project::Open(parsed.positional[1], ProjectFile::Access::kReadWrite, opened);
        !status.ok())
        return Report(status.message, kReadError);
    // A copy: the change reaches the project only through SaveSettings, which gets all the
    // settings, with those not touched here as they were read.
    project::ProjectSettings settings = opened->Settings();
    // A pattern given no figure is removed.
    project::SetLimit(settings.limits, limit);
    if (Status saved = opened->File().SaveSettings(settings); !saved.ok()) return Report(saved.message, kWriteError);
    return kSuccess;
}

// The lines of a UTF-8 file, one word each: false with the reason told.
bool ReadUtf8Words(const std::string& path, std::vector<std::string>& words) {
    // Binary mode keeps the carriage returns on every platform, and the loop below strips them, so
    // "word\r\n" and "word\n" both give "word".
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Report("cannot read " + path + ": no such file or no permission", kReadError);
        return false;
    }
    // Cleared only after the file has opened: the new list replaces the old one, and an unreadable
    // file leaves the old one in place. An empty file gives an empty list.
    words.clear();
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) words.push_back(line);
    }
    return true;
}

// The usual checks, the spelling language, the words that may stay and the project's own
// dictionary words, each given replacing what the project had.
int SetChecks(const ProjectArguments& parsed) {
    if (parsed.positional.size() != 2) return UsageProblem("project checks takes PROJECT");
    if (parsed.checks) {
        // The parsed set is dropped. This call only refuses a bad list before the project is
        // opened; the settings store the text, which is parsed again when the checks run.
        exchange::QualityCheckSet chosen;
        std::string problem;
        if (!exchange::ParseQualityChecks(*parsed.checks, chosen, problem)) return UsageProblem(problem);
    }
    std::unique_ptr<project::Project> opened;
    if (Status status = project::Project::Open(parsed.positional[1], ProjectFile::Access::kReadWrite, opened);
        !status.ok())
        return Report(status.message, kReadError);
    project::ProjectSettings settings = opened->Settings();
    // "none" is stored as an empty string, which MakeQualityTools takes as no checks to run. The
    // spelling language works the same way.
    if (parsed.checks) settings.checks = *parsed.checks == "none" ? "" : *parsed.checks;
    if (parsed.spelling) settings.spellingLanguage = *parsed.spelling == "none" ? "" : *parsed.spelling;
    // Returns before SaveSettings, so when one of the files cannot be read, none of the options of
    // this call are saved. ReadUtf8Words has already told the reason.
    if (parsed.mayStay && !ReadUtf8Words(*parsed.mayStay, settings.mayStay)) return kReadError;
    if (parsed.words && !ReadUtf8Words(*parsed.words, settings.dictionaryWords)) return kReadError;
    if (Status saved = opened->File().SaveSettings(settings); !saved.ok()) return Report(saved.message, kWriteError);
    return kSuccess;
}

// Sets the languages given, and shows the project's.
int SetLanguages(const ProjectArguments& parsed) {
    if (parsed.positional.size() != 2) return UsageProblem("project languages takes PROJECT");
    // Without a language option the command only shows the languages, so the project is opened
    // read-only and not saved.
    const bool changes = parsed.sourceLanguage || parsed.targetLanguage;
    std::unique_ptr<project::Project> opened;
    if (Status status = project::Project::Open(
            parsed.positional[1], changes ? ProjectFile::Access::kReadWrite : ProjectFile::Access::kReadOnly, opened);
        !status.ok())
        return Report(status.message, kReadError);
    project::ProjectSettings settings = opened->Settings();
    std::string problem;
    if (!TakeLanguages(parsed, settings, problem)) return UsageProblem(problem);
    if (changes) {
        if (Status saved = opened->File().SaveSettings(settings); !saved.ok())
            return Report(saved.message, kWriteError);
    }
    // Printed after any save, so the line shows what the project now holds. The escaped bytes are
    // the arrow in UTF-8: en and de print "en → de", and an empty target prints "en → (none)".
    return WriteStandardOutput(settings.sourceLanguage + " \xE2\x86\x92 " +
                               (settings.targetLanguage.empty() ? "(none)" : settings.targetLanguage) + "\n");
}

}  // namespace

// Fills `tables` step by step, each step using the one before: the project gives the code page and
// paths, the loaded tables give the rows, and the rows give the pairing. After a failure `tables`
// is only partly filled. Paired() dereferences sourceRows, so call it only after kSuccess.
int OpenProjectTables(const std::string& file, ProjectFile::Access access, ProjectTables& tables) {
    if (Status opened = project::Project::Open(file, access, tables.project); !opened.ok())
        return Report(opened.message, kReadError);
    const project::Project& project = *tables.project;
    if (Status opened = exchange::CodePage::Open(project.Settings().codePage, tables.codePage); !opened.ok())
        return Report(file + ": " + opened.message, kReadError);
    // The callback builds the index of the source's rows during the load. It has to be set by the
    // time the load succeeds, because the pairing below dereferences it.
    if (Status loaded = LoadTablePair(project.SourcePath().string(), tables.source, project.TranslationPath().string(),
                                      tables.translation, [&] { tables.sourceRows.emplace(tables.source); });
        !loaded.ok())
        return Report(loaded.message, kReadError);
    // The index of the translation's rows is a temporary, freed at the end of this statement. Only
    // the source's index is kept.
    tables.translationRowOf =
        exchange::PairRows(tables.source, *tables.sourceRows, exchange::RowsById(tables.translation));
    project::ReconcileReport report;
    // Needs the finished pairing. The report is told only when reconciling succeeded.
    if (Status reconciled = tables.project->Reconcile(tables.source, *tables.sourceRows, tables.translation,
                                                      tables.translationRowOf, report);
        !reconciled.ok())
        return Report(reconciled.message, kReadError);
    ReportReconcile(file, report, tables.codePage);
    return kSuccess;
}

// `words` are those after "project". The verb is the first positional, so options may stand before
// it.
int RunProjectCommand(const std::vector<std::string>& words) {
    const ProjectArguments parsed = ParseProjectArguments(words);
    if (!parsed.problem.empty()) return UsageProblem(parsed.problem);
    // No positional gives an empty verb, which matches none of the names and ends in the usage
    // message at the bottom.
    const std::string verb = parsed.positional.empty() ? "" : parsed.positional[0];
    if (verb == "new") return NewProject(parsed);
    if (verb == "limit") return SetLimit(parsed);
    if (verb == "checks") return SetChecks(parsed);
    if (verb == "languages") return SetLanguages(parsed);
    return UsageProblem("project takes new, limit, checks or languages");
}

}  // namespace murvo::cli
