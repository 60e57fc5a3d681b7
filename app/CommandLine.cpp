// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"

#include <algorithm>

// Turns the words after the program's name into one CommandLine value, and holds the help text.
// ParseCommandLine goes over the words twice: first for help and version alone, then to sort them
// into options, which are errors here, and file names. It prints and opens nothing, so the caller
// acts on the returned action. Words such as -platform are errors here too, so Qt's own options
// have to be taken out before the call.
const char* const kEditorUsage =
    "Usage: murvoedit [OPTION]... [--] [FILE]\n"
    "Edits the string tables of the game Brannox.\n"
    "\n"
    "FILE, when named, is open at start: a game string table file when its name\n"
    "ends in .bin (in any case), such as MurvoEnglish.bin, else a line-pair text\n"
    "file (every ID line, then every Value line). Without FILE the editor starts\n"
    "empty; File > Open reads either kind and File > Save writes either kind.\n"
    "\n"
    "Options:\n"
    "  -h, --help     print this help and end\n"
    "      --version  print the version and end\n"
    "      --         take the word after it as FILE, even one that begins with -\n"
    "Qt's own options are taken as well, for example -platform xcb or -style Fusion.\n"
    "\n"
    "Work folder: every open and every text save passes through temp.txt in a\n"
    "folder of the running editor's own, $XDG_RUNTIME_DIR/murvoedit-XXXXXX/ (else\n"
    "the same under ~/.local/share/murvoedit/), removed when the editor ends.\n"
    "\n"
    "The keyboard shortcuts are listed under Help > Keyboard Shortcuts.\n"
    "Exit status: 0 done, 1 a usage error, 3 standard output could not be written.\n"
    "See also: man murvoedit; murvo --help for the command-line tool.\n";

namespace {

// A lone "-" and an empty word are not options, so both go on as file names.
bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    // Looking for these first lets help win over an unknown word before it: "--bad --help" gives
    // kHelp, not a usage error.
    for (auto word = arguments.begin(); word != optionsEnd; ++word) {
        if (*word == "--help" || *word == "-h") return {CommandLine::Action::kHelp, {}, {}};
        if (*word == "--version") return {CommandLine::Action::kVersion, {}, {}};
    }
    std::vector<std::string> files;
    for (auto word = arguments.begin(); word != arguments.end(); ++word) {
        // Only the first "--" separates; a second one is a file name. The words behind it join
        // those before it, so "a -- -b" makes two files and ends in the usage error below.
        if (word == optionsEnd) {
            files.insert(files.end(), word + 1, arguments.end());
            break;
        }
        if (IsOption(*word)) return {CommandLine::Action::kUsageError, {}, "unknown option " + *word};
        files.push_back(*word);
    }
    if (files.size() > 1)
        return {CommandLine::Action::kUsageError, {}, "one FILE at the most, not " + std::to_string(files.size())};
    if (!files.empty()) line.file = files.front();
    return line;
}
