// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's command line: murvoedit [--] [FILE], or --help, or --version.
#include <string>
#include <vector>

struct CommandLine {
    enum class Action { kRun, kHelp, kVersion, kUsageError };
    Action action = Action::kRun;
    std::string file;     // kRun: the file to open at start, or empty
    std::string problem;  // kUsageError: what is wrong
};

// Reads the arguments after the program's name. --help (or -h) and --version win wherever
// they stand before "--"; after "--" every word is a file name.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help prints.
extern const char* const kEditorUsage;
