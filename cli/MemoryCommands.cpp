// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryCommands.h"

#include <ctime>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <sstream>

#include "Commands.h"
#include "ExchangeCommands.h"
#include "FileFormat.h"
#include "Markup.h"
#include "MemoryChecks.h"
#include "RowsById.h"
#include "TableFiles.h"
#include "TmxFile.h"
#include "TranslationMemory.h"

namespace murvo::cli {

namespace {

// Runs the translation memory's commands and adds the memory-related findings to a table check. A
// table row describes the options and positionals of each subcommand; the entry function finds the
// row, parses the remaining words against it, and passes the result to the matching handler. The
// handlers open the memory themselves, at the path given or the default one, and stop with that
// exit code if it fails. Reports go to standard error, while suggestions and an export to the
// standard stream go to standard output.
struct Subcommand {
    const char* name;
    std::set<std::string> valued;
    std::size_t leastPositionals;
    std::size_t mostPositionals;
    const char* positionalNames;
};

// Parsing relies on these rows: an option missing from a row's set is refused as unknown for that
// subcommand. SIZE_MAX leaves the number of import files without an upper limit.
const Subcommand kSubcommands[] = {
    {"import", {"--memory"}, 1, SIZE_MAX, "one or more TMX files"},
    {"export", {"--memory", "--project"}, 1, 1, "OUT"},
    {"add", {"--memory", "--project", "--source-language", "--language", "--codepage"}, 2, 2, "SOURCE and TARGET"},
    {"suggest", {"--memory", "--source-language", "--language"}, 1, 1, "one TEXT"},
};

struct Words {
    std::vector<std::string> positional;
    std::map<std::string, std::string> values;

    // The fallback applies only when the option was not given. An option given with an empty value
    // yields the empty string, so an empty --source-language does not turn into "en".
    std::string Value(const std::string& option, const std::string& otherwise = {}) const {
        const auto found = values.find(option);
        return found == values.end() ? otherwise : found->second;
    }
};

int Report(const std::string& message, int code) {
    std::cerr << "murvo: " << message << '\n';
    return code;
}

int UsageProblem(const std::string& problem) {
    std::cerr << "murvo: " << problem << "\n(murvo memory --help lists its commands.)\n";
    return kUsageError;
}

// Whenever this returns nullopt it has filled `problem`, which the caller prints as the usage
// message. Options and positionals may come in any order, since the count is checked only after
// the last word.
std::optional<Words> Parse(const Subcommand& subcommand, const std::vector<std::string>& words, std::string& problem) {
    Words parsed;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (subcommand.valued.count(word) != 0) {
            if (i + 1 == words.size()) {
                problem = word + " needs a value";
                return std::nullopt;
            }
            // The word after an option is taken as its value even if it starts with a dash, and a
            // repeated option keeps its last value.
            parsed.values[word] = words[++i];
        } else if (word.size() > 1 && word[0] == '-') {
            // A lone "-" is too short for this branch and becomes a positional. A longer text with
            // a leading dash, such as "-5 gold" for suggest, is refused here.
            problem = "unknown option " + word + " for memory " + subcommand.name;
            return std::nullopt;
        } else {
            parsed.positional.push_back(word);
        }
    }
    if (parsed.positional.size() < subcommand.leastPositionals ||
        parsed.positional.size() > subcommand.mostPositionals) {
        problem = std::string("memory ") + subcommand.name + " takes " + subcommand.positionalNames;
        return std::nullopt;
    }
    return parsed;
}

int OpenMemory(const Words& words, memory::TranslationMemory& translationMemory) {
    const std::string path = words.Value("--memory", memory::DefaultMemoryPath());
    if (Status opened = translationMemory.Open(path); !opened.ok()) return Report(opened.message, kReadError);
    return kSuccess;
}

std::string CountsText(const memory::AddCounts& counts) {
    return std::to_string(counts.added) + " added, " + std::to_string(counts.updated) + " updated, " +
           std::to_string(counts.unchanged) + " already held";
}

int Import(const Words& words) {
    memory::TranslationMemory translationMemory;
    if (const int opened = OpenMemory(words, translationMemory); opened != kSuccess) return opened;
    for (const std::string& file : words.positional) {
        // Fresh for each file, so the reported numbers belong to that file and are not running
        // totals.
        memory::AddCounts counts;
        if (Status imported = memory::ImportTmx(translationMemory, file, counts); !imported.ok())
            return Report(imported.message, kReadError);
        Report(file + ": " + CountsText(counts) + ".", kSuccess);
    }
    return kSuccess;
}

int Export(const Words& words) {
    memory::TranslationMemory translationMemory;
    if (const int opened = OpenMemory(words, translationMemory); opened != kSuccess) return opened;
    const std::string& out = words.positional[0];
    const std::string project = words.Value("--project");
    memory::ExportCounts counts;
    Status written;
    // The document is built in a string first, so a failed export puts nothing on standard output.
    // The closing count goes to standard error and so stays out of the piped document.
    if (out == kStandardStream) {
        std::ostringstream text;
        written = memory::WriteTmx(text, translationMemory, project, "standard output", counts);
        if (written.ok()) {
            if (const int shown = WriteStandardOutput(text.str()); shown != kSuccess) return shown;
        }
    } else {
        written = memory::ExportTmx(translationMemory, out, project, counts);
    }
    if (!written.ok()) return Report(written.message, kWriteError);
    std::string told = out + ": " + std::to_string(counts.written) + " segments written";
    if (counts.leftOut != 0)
        told += ", " + std::to_string(counts.leftOut) + " left out (they hold characters XML cannot)";
    Report(told + ".", kSuccess);
    return kSuccess;
}

int Add(const Words& words) {
    const std::string project = words.Value("--project");
    const std::string language = words.Value("--language");
    if (project.empty()) return UsageProblem("memory add needs --project NAME");
    if (language.empty()) return UsageProblem("memory add needs --language LANG");
    exchange::CodePage codePage;
    if (Status chosen = exchange::CodePage::Open(words.Value("--codepage", exchange::kDefaultCodePage), codePage);
        !chosen.ok())
        return UsageProblem(chosen.message);
    // The order of the positionals decides the roles: index 0 is SOURCE and index 1 is TARGET.
    // Each file's format is settled from its name just before it is loaded, so a bad name for
    // TARGET shows up only after SOURCE was read.
    StringTable tables[2];
    for (int i = 0; i < 2; ++i) {
        const std::string& file = words.positional[static_cast<std::size_t>(i)];
        const std::optional<FileFormat> format = FileFormatOfName(file);
        if (!format)
            return UsageProblem("cannot tell the format of " + file + " from its name; a table is a .bin or .txt file");
        if (Status loaded = exchange::LoadTable(file, *format, tables[i]); !loaded.ok())
            return Report(loaded.message, kReadError);
    }
    const std::vector<memory::Segment> segments = memory::TranslatedSegments(
        tables[0], tables[1], codePage, {project, words.Value("--source-language", "en"), language});
    // Opened only once both tables are loaded and the segments made, so a bad table ends the
    // command before the memory is opened.
    memory::TranslationMemory translationMemory;
    if (const int opened = OpenMemory(words, translationMemory); opened != kSuccess) return opened;
    memory::AddCounts counts;
    if (Status added = translationMemory.Add(segments, counts); !added.ok()) return Report(added.message, kWriteError);
    Report(translationMemory.Path() + ": " + CountsText(counts) + ".", kSuccess);
    return kSuccess;
}

// Pieces are joined in the order given, with marks around the differing ones: same "the ", match
// only "old", entry only "new" gives "the [-old-]{+new+}".
std::string DiffText(const std::vector<memory::DiffPiece>& pieces) {
    std::string text;
    for (const memory::DiffPiece& piece : pieces) {
        switch (piece.kind) {
        case memory::DiffPiece::Kind::kSame: text += piece.text; break;
        case memory::DiffPiece::Kind::kOnlyInMatch: text += "[-" + piece.text + "-]"; break;
        case memory::DiffPiece::Kind::kOnlyInEntry: text += "{+" + piece.text + "+}"; break;
        }
    }
    return text;
}

// Takes seconds since the Unix epoch and gives the day in UTC, whatever the local time zone: 86400
// becomes 1970-01-02. A four-digit year needs ten characters and the terminator, which fit the
// buffer.
std::string DateOf(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}

int Suggest(const Words& words) {
    const std::string language = words.Value("--language");
    if (language.empty()) return UsageProblem("memory suggest needs --language LANG");
    memory::TranslationMemory translationMemory;
    if (const int opened = OpenMemory(words, translationMemory); opened != kSuccess) return opened;
    memory::MemoryQuery query;
    query.source = words.positional[0];
    query.sourceLanguage = words.Value("--source-language", "en");
    query.targetLanguage = language;
    std::string text;
    for (const memory::MemoryMatch& match : translationMemory.Suggest(query)) {
        // Adding 0.5 before the cast, which cuts off the fraction, rounds to the nearest percent:
        // a score of 0.876 gives 87.6, then 88.1, and prints 88%.
        text += std::to_string(static_cast<int>(match.score * 100 + 0.5)) + "%\t" + match.translation + "\n";
        text += "\tsource: " + DiffText(match.sourceDiff) + "\n";
        text += "\tfrom: " + match.segment.project;
        if (!match.segment.entry.empty()) text += ", " + match.segment.entry;
        text += " (" + DateOf(match.segment.changed) + ")\n";
    }
    return WriteStandardOutput(text);
}

}  // namespace

bool IsMemoryCommand(const std::string& command) { return command == "memory"; }

// The handler belongs to the whole function body, so running out of memory while parsing or in any
// subcommand becomes a message and an exit code. Other exceptions pass through.
int RunMemoryCommand(const std::vector<std::string>& words) try {
    if (words.empty()) return UsageProblem("memory needs import, export, add or suggest");
    const std::vector<std::string> rest(words.begin() + 1, words.end());
    for (const Subcommand& subcommand : kSubcommands) {
        if (words[0] != subcommand.name) continue;
        std::string problem;
        const std::optional<Words> parsed = Parse(subcommand, rest, problem);
        if (!parsed) return UsageProblem(problem);
        if (words[0] == std::string("import")) return Import(*parsed);
        if (words[0] == std::string("export")) return Export(*parsed);
        if (words[0] == std::string("add")) return Add(*parsed);
        // Suggest is what remains after the three names above; a new row in the table needs its
        // own branch before this line, or it would run as suggest.
        return Suggest(*parsed);
    }
    return UsageProblem("unknown memory command " + words[0]);
} catch (const std::bad_alloc&) {
    return Report("Not enough memory for the translation memory's command.", kReadError);
}

// A glossary file named in the options takes precedence, and the terms passed in memory count only
// when no file is named. If that file cannot be read, the function returns before adding anything
// to `result`, and the consistency check is skipped too. Otherwise consistency is checked
// independently of whether there was a glossary. Problems found do not change the return value;
// they are only in `result`.
int AddMemoryChecks(const MemoryCheckOptions& options, const StringTable& source, const StringTable& translation,
                    const exchange::CodePage& codePage, exchange::CheckResult& result) {
    if (!options.glossary.empty()) {
        memory::Glossary glossary;
        if (Status read = memory::ReadGlossary(options.glossary, glossary); !read.ok())
            return Report(read.message, kReadError);
        memory::AddGlossaryProblems(glossary, source, translation, codePage, result);
    } else if (options.terms != nullptr && !options.terms->terms.empty()) {
        memory::AddGlossaryProblems(*options.terms, source, translation, codePage, result);
    }
    if (options.consistency) memory::AddConsistencyProblems(source, translation, codePage, result);
    return kSuccess;
}

}  // namespace murvo::cli
