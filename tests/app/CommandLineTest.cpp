// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's command line, read without a window.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace {

using Action = CommandLine::Action;

// Checks ParseCommandLine as a plain function from a list of arguments to an action, a file and a
// problem text, and holds the usage text to what the parser accepts. Each row of kCases becomes
// one test of CommandLineTest, while the EditorUsage tests read kEditorUsage itself.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    Action action;
    std::string file;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CommandLineCase; failures then print the case's name.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheArguments) {
    const CommandLineCase& c = GetParam();
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.file, c.file);
    // A problem text must be present exactly when the action is kUsageError, so the table needs no
    // column for it.
    EXPECT_EQ(line.problem.empty(), c.action != Action::kUsageError) << line.problem;
}

// Arguments come without the program name. After "--" even "--help" is a file, and "offscreen",
// the value of -platform, must not be taken for one.
const CommandLineCase kCases[] = {
    {"Nothing", {}, Action::kRun, ""},
    {"AFile", {"MurvoEnglish.bin"}, Action::kRun, "MurvoEnglish.bin"},
    {"Help", {"--help"}, Action::kHelp, ""},
    {"ShortHelp", {"-h"}, Action::kHelp, ""},
    {"Version", {"--version"}, Action::kVersion, ""},
    {"HelpAfterOtherOptions", {"-platform", "offscreen", "--help"}, Action::kHelp, ""},
    {"HelpAfterAFile", {"list.txt", "--help"}, Action::kHelp, ""},
    {"FileNamedLikeAnOption", {"--", "--help"}, Action::kRun, "--help"},
    {"DashIsAFile", {"-"}, Action::kRun, "-"},
    {"UnknownOption", {"--bogus"}, Action::kUsageError, ""},
    {"TwoFiles", {"a.txt", "b.txt"}, Action::kUsageError, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --help is read in a terminal: no line wraps at 80 columns.
TEST(EditorUsage, FitsAnEightyColumnTerminal) {
    std::istringstream usage(kEditorUsage);
    // The longest line allowed is 79 bytes, one short of the full width.
    for (std::string line; std::getline(usage, line);) EXPECT_LT(line.size(), 80u) << line;
}

// Each option the help lists is one the editor takes, alone on the command line.
TEST(EditorUsage, ListsOptionsTheEditorTakes) {
    const std::string usage = kEditorUsage;
    // The space before and the space or comma after keep "--" from being found inside "--help".
    auto listed = [&](const std::string& option) {
        return usage.find(" " + option + " ") != std::string::npos ||
               usage.find(" " + option + ",") != std::string::npos;
    };
    for (const char* option : {"-h", "--help", "--version", "--"}) {
        EXPECT_TRUE(listed(option)) << option;
        EXPECT_NE(ParseCommandLine({option}).action, Action::kUsageError) << option;
    }
}

}  // namespace
