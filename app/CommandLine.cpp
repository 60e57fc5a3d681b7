#include "CommandLine.h"

#include <algorithm>

const char* const kEditorUsage =
    "Usage: murvoedit [--] [FILE]\n"
    "  Starts the editor, with FILE open when one is named: a game string table file\n"
    "  (a name ending in .bin, in any case) or a line-pair text file (any other name).\n"
    "  murvoedit --help | --version\n"
    "Qt's own options (for example -platform NAME) are taken as well.\n";

namespace {

bool IsOption(const std::string& word) { return word.size() > 1 && word[0] == '-'; }

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    const auto optionsEnd = std::find(arguments.begin(), arguments.end(), "--");
    for (auto word = arguments.begin(); word != optionsEnd; ++word) {
        if (*word == "--help" || *word == "-h") return {CommandLine::Action::kHelp, {}, {}};
        if (*word == "--version") return {CommandLine::Action::kVersion, {}, {}};
    }
    std::vector<std::string> files;
    for (auto word = arguments.begin(); word != arguments.end(); ++word) {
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
