// SPDX-License-Identifier: GPL-3.0-or-later
// murvo: converts Brannox string tables between the game's binary form and line-pair text,
// and turns control codes into markup tags and back.
#include <algorithm>
#include <csignal>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif
#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

#include "Commands.h"
#include "ExchangeCommands.h"
#include "ExchangeFormat.h"
#include "GlossaryCommands.h"
#include "MemoryCommands.h"
#include "ProjectCommands.h"
#include "ProjectInfo.h"

namespace {

using murvo::cli::Format;

// Reads the command line and hands it to the function that runs the command, whose return value
// becomes the exit code. main prepares the process and answers the top-level help and version
// options, then RunCommand answers a command's own help and dispatches the rest. convert and info
// have their options parsed here, while the exchange, project, glossary and memory commands get
// their words unparsed. The table of usages serves both as the help text and as the list of
// commands that answer a help option.
struct CommandUsage {
    const char* command;
    const char* usage;
};

// Printed in this order by the full help. RunCommand looks a command up here before it answers
// --help, so a new command needs a row as well as a branch there. The marks {written} and
// {imported} are filled in by WithFormats and should not reach the user.
constexpr CommandUsage kCommands[] = {
    {"convert",
     "  murvo convert [--from bin|txt] [--to bin|txt] IN OUT\n"
     "      Converts a game string table (.bin) to line-pair text (.txt) or back. The formats\n"
     "      come from the extensions unless --from or --to names them; \"-\" is standard input\n"
     "      or output.\n"},
    {"tags", "  murvo tags      Standard input to standard output, control codes shown as markup tags.\n"},
    {"codes", "  murvo codes     Standard input to standard output, markup tags turned into codes.\n"},
    {"info",
     "  murvo info [--from bin|txt] FILE\n"
     "      Entry count, block sizes, the longest ID and Value, and every problem found.\n"},
    {"export",
     "  murvo export [--source SOURCE] [--format {written}] [--language LANG]\n"
     "               [--formula-guard] TABLE OUT\n"
     "      Writes TABLE's entries for translators (PO, CSV, TSV or XLIFF, by OUT's extension),\n"
     "      SOURCE's texts beside TABLE's translations; without --source a template. CSV and TSV\n"
     "      cells that a spreadsheet would run as formulas go behind an apostrophe with\n"
     "      --formula-guard.\n"
     "  murvo export --project PROJECT [--format {written}] [--language LANG] OUT\n"
     "      The project's translation with its source, each entry's note and review state beside\n"
     "      it (PO: a translator comment, fuzzy for a draft or an entry that needs review).\n"},
    {"import",
     "  murvo import [--into TABLE] [--source SOURCE [--changed-source keep|skip]]\n"
     "               [--format {imported}] [--fuzzy] [--formula-guard] IN OUT\n"
     "      Writes the translations of IN into OUT (.bin or .txt): TABLE's entries with their\n"
     "      Values replaced, or IN's entries. Fuzzy PO entries only with --fuzzy. With SOURCE,\n"
     "      the table IN was exported from, an entry whose source text changed since is left\n"
     "      out unless --changed-source keep. Exit 4 when nothing in IN matched.\n"
     "  murvo import --project PROJECT [--format {imported}] IN\n"
     "      IN's translations into the project's translation table, in place, and its notes and\n"
     "      states into the project (fuzzy ones as drafts).\n"},
    {"check",
     "  murvo check [--max-growth F] [--checks LIST] [--spelling LANG] [--may-stay FILE] [--strict]\n"
     "              [--json] SOURCE TARGET\n"
     "      Lists what TARGET, a translation of SOURCE, must fix: missing entries, control codes\n"
     "      that differ, unconverted tags. Exit 4 with errors (with --strict, also warnings).\n"
     "      --checks runs the usual checks too (\"all\" or names separated by commas:\n"
     "      leading-space, trailing-space, double-space, end-punctuation, numbers, urls, emails,\n"
     "      brackets, quotes, repeated-word, unchanged), --may-stay FILE names the words (one a\n"
     "      line) that may stay as in the source; --spelling checks the spelling with the\n"
     "      system's Hunspell dictionary for LANG (de_DE); --glossary FILE (TBX or CSV) warns of\n"
     "      a term whose translation an entry lacks; --consistency of a source translated two\n"
     "      ways and of one translation of two different sources.\n"
     "  murvo check --project PROJECT [--strict] [--json] [--checks ...] [--spelling LANG]\n"
     "      The same for the project's tables, with its growth limit, its length limits and the\n"
     "      glossary of its languages (unless --glossary names another).\n"},
    {"diff",
     "  murvo diff OLD NEW\n"
     "      Entries added, removed and changed, by ID. Exit 4 when the tables differ.\n"},
    {"stats",
     "  murvo stats [--max-growth F] [--checks LIST] [--spelling LANG] [--may-stay FILE]\n"
     "              SOURCE TARGET\n"
     "      How much of SOURCE its translation TARGET translates (\"N of M translated (P%)\"),\n"
     "      and how many problems of each kind check finds.\n"
     "  murvo stats --project PROJECT\n"
     "      The same for the project's tables, and how many entries are approved, need review,\n"
     "      are drafts and are untranslated.\n"},
    {"project",
     "  murvo project new PROJECT --source SOURCE --translation TABLE [--codepage NAME]\n"
     "                    [--max-growth F] [--source-language LANG] [--target-language LANG]\n"
     "      Makes a translation project (NAME.murvoproject) over two tables; the languages\n"
     "      (en unless given, and none) choose the memory's suggestions and the glossary.\n"
     "  murvo project languages PROJECT [--source-language LANG] [--target-language LANG]\n"
     "      Sets the project's languages, and shows them (\"en → de\").\n"
     "  murvo project limit PROJECT PATTERN [--bytes N] [--lines N]\n"
     "                    [--pixels N --font FAMILY --size POINTS]\n"
     "      Limits the translations of the IDs PATTERN matches (* any text, ? one character);\n"
     "      with no figure, removes PATTERN's limit.\n"
     "  murvo project checks PROJECT [--checks LIST|none] [--spelling LANG|none]\n"
     "                    [--may-stay FILE] [--words FILE]\n"
     "      The usual checks and the spelling language that check and stats --project run,\n"
     "      the words that may stay as in the source and the project's own dictionary words\n"
     "      (files of one word a line, in UTF-8).\n"},
    {"pseudo",
     "  murvo pseudo [--expand F] [--accents] TABLE OUT\n"
     "      Writes a pseudo-translation of TABLE to OUT (.bin or .txt): every Value in brackets,\n"
     "      padded to F times its length (1.3 unless given), with --accents its letters\n"
     "      accented, control codes and tags as they were; to try in the game.\n"},
    {"memory", murvo::cli::kMemoryUsage},
    {"glossary", murvo::cli::kGlossaryUsage},
};

// Shown in the full help, and in a single command's help when TakesCodePage says that the command
// accepts the option.
constexpr const char* kCodePageOption =
    "\nexport, import, check, diff, pseudo and stats take --codepage NAME, the code page of the game's texts\n"
    "(windows-1252 unless named; windows-1250..1258, iso-8859-1..15).\n";

// Ends each usage text, whether for one command or for all. It must agree with the exit codes that
// the commands return.
constexpr const char* kExitCodes =
    "Exit codes: 0 success, 1 usage, 2 read or format error, 3 write error, 4 check found errors\n"
    "or diff found differences, or nothing in the file import read matched an entry.\n";

// The usage of every command, or of `command` alone.
// A usage line with the exchange formats in place of {written} and {imported}.
std::string WithFormats(std::string usage) {
    using murvo::exchange::FormatChoices;
    using murvo::exchange::FormatUse;
    // Each mark goes with the use it stands for, so "[--format {written}]" lists the formats that
    // can be written and "[--format {imported}]" those that can be imported. The marks are
    // std::string because the loop needs their size.
    for (const auto& [mark, use] : {std::pair{std::string("{written}"), FormatUse::kWrite},
                                    std::pair{std::string("{imported}"), FormatUse::kImport}})
        for (std::size_t at = usage.find(mark); at != std::string::npos; at = usage.find(mark, at))
            usage.replace(at, mark.size(), FormatChoices(use));
    // The search goes on from where the replacement starts, not from its end. The text from
    // FormatChoices must therefore never contain the mark itself, or the loop would not finish.
    return usage;
}

// An empty `command` asks for the usage of them all. With a name, only the rows of that name are
// kept, so Usage("convert") gives the heading, one block and the exit codes.
std::string Usage(const std::string& command = {}) {
    std::string usage = "Usage:\n";
    for (const CommandUsage& each : kCommands)
        if (command.empty() || command == each.command) usage += WithFormats(each.usage);
    // The options that stand without a command belong only in the full help.
    if (command.empty()) usage += "  murvo --help | --version\n";
    if (command.empty() || murvo::cli::TakesCodePage(command)) usage += kCodePageOption;
    usage += "\n";
    usage += kExitCodes;
    return usage;
}

// Used on the first word in main and on the words after a known command in RunCommand, so both
// places accept the same spellings.
bool AsksForHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// Prints the full usage to standard error after the problem, and returns the code for the caller
// to pass on. Help that was asked for goes to standard output instead.
int UsageError(const std::string& problem) {
    std::cerr << "murvo: " << problem << "\n\n" << Usage();
    return murvo::cli::kUsageError;
}

// Matches exactly and in lower case: "BIN" or ".bin" gives no value, which ParseArguments turns
// into a problem.
std::optional<Format> ParseFormat(const std::string& word) {
    if (word == "bin") return Format::kGame;
    if (word == "txt") return Format::kText;
    return std::nullopt;
}

// The positional arguments of a command and its --from/--to options, in any order.
struct Arguments {
    // The words that are not options, in the order given. The caller checks how many there must
    // be.
    std::vector<std::string> positional;
    // Unset when the option was not given; the format then comes from the file's extension.
    std::optional<Format> from;
    std::optional<Format> to;
    // Empty when the words parsed well. Callers must look at it first, since parsing stops at the
    // first problem and leaves the rest unread.
    std::string problem;
};

// Serves convert and info. With `allowTo` false, as for info, "--to" falls through to the unknown
// options. A format option given twice keeps the last one.
Arguments ParseArguments(const std::vector<std::string>& words, bool allowTo) {
    Arguments parsed;
    for (std::size_t i = 0; i < words.size() && parsed.problem.empty(); ++i) {
        // A reference to the option's own element, so it still names the option after the index
        // has moved on to the value: "--from pdf" reports "--from takes bin or txt, not pdf".
        const std::string& word = words[i];
        const bool isFrom = word == "--from";
        const bool isTo = allowTo && word == "--to";
        if (!isFrom && !isTo) {
            // A lone "-" must pass as a positional, because convert takes it for standard input or
            // output.
            if (word.size() > 1 && word[0] == '-') parsed.problem = "unknown option " + word;
            else parsed.positional.push_back(word);
            continue;
        }
        // Tested before the index moves, so an option at the end of the line never reads past the
        // words.
        if (i + 1 == words.size()) {
            parsed.problem = word + " needs bin or txt";
            break;
        }
        const std::optional<Format> format = ParseFormat(words[++i]);
        // The assignment after this line also runs for a bad word and leaves the format unset. The
        // problem set here ends the loop and makes the callers refuse the arguments.
        if (!format) parsed.problem = word + " takes bin or txt, not " + words[i];
        (isFrom ? parsed.from : parsed.to) = format;
    }
    return parsed;
}

// Tries the commands in turn, and each branch returns, so the first match decides. Arguments are
// checked here only for the commands parsed here; the others check their own.
int RunCommand(const std::string& command, const std::vector<std::string>& words) {
    const bool known = std::any_of(std::begin(kCommands), std::end(kCommands),
                                   [&](const CommandUsage& each) { return command == each.command; });
    // Comes before any parsing, so a help option wins wherever it stands among the words, even
    // beside missing or wrong arguments, and no file is opened. An unknown command skips this and
    // ends in the error at the bottom.
    if (known && std::any_of(words.begin(), words.end(), AsksForHelp))
        return murvo::cli::WriteStandardOutput(Usage(command));
    if (command == "convert") {
        const Arguments parsed = ParseArguments(words, true);
        if (!parsed.problem.empty()) return UsageError(parsed.problem);
        if (parsed.positional.size() != 2) return UsageError("convert takes IN and OUT");
        // Unset formats are passed on as they are, leaving Convert to settle them from the file
        // names.
        return murvo::cli::Convert({parsed.positional[0], parsed.positional[1], parsed.from, parsed.to});
    }
    if (command == "info") {
        const Arguments parsed = ParseArguments(words, false);
        if (!parsed.problem.empty()) return UsageError(parsed.problem);
        if (parsed.positional.size() != 1) return UsageError("info takes one FILE");
        return murvo::cli::Info(parsed.positional[0], parsed.from);
    }
    // Gets the command's name along with the words, because one function runs several commands.
    // The project and glossary runners need only the words.
    if (murvo::cli::IsExchangeCommand(command)) return murvo::cli::RunExchangeCommand(command, words);
    if (command == "project") return murvo::cli::RunProjectCommand(words);
    if (command == "glossary") return murvo::cli::RunGlossaryCommand(words);
    if (murvo::cli::IsMemoryCommand(command)) return murvo::cli::RunMemoryCommand(words);
    if (command == "tags" || command == "codes") {
        // Refuses stray words, so that someone who names a file gets an answer instead of a filter
        // waiting on standard input.
        if (!words.empty()) return UsageError(command + " reads standard input and takes no arguments");
        return command == "tags" ? murvo::cli::CodesToTagsFilter() : murvo::cli::TagsToCodesFilter();
    }
    return UsageError("unknown command " + command);
}

}  // namespace

// The settings of the process come first, since they must be in place before anything is read or
// written. Help and version are answered next, and what remains is a command with its words.
int main(int argc, char** argv) {
#ifdef _WIN32
    // In the default text mode Windows rewrites line ends and takes a Ctrl-Z byte as the end of
    // input, which would damage a binary table that passes through standard input or output.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);  // a file size limit fails the write (EFBIG) instead of killing us
#endif
    // Must come before the first use of the standard streams. From here on, C++ streams and C
    // stdio have separate buffers, so output mixed from both could come out in the wrong order.
    std::ios::sync_with_stdio(false);
#ifdef M_MMAP_THRESHOLD
    // A block of a few MiB and more is the system's own and goes back to it when freed: an
    // index freed after use never counts beside what is read next.
    mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
    // Has to come before argv[1] is read as a command.
    if (argc < 2) return UsageError("no command given");
    const std::string command = argv[1];
    if (AsksForHelp(command)) return murvo::cli::WriteStandardOutput(Usage());
    if (command == "--version") return murvo::cli::WriteStandardOutput(murvo::VersionText("murvo"));
    // Leaves out the program's name and the command. With argc 2 both ends of the range are equal
    // and the command gets an empty list.
    return RunCommand(command, std::vector<std::string>(argv + 2, argv + argc));
}
