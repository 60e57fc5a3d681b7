// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs other programs from a test through the shell: words quoted for it, and what the
// program printed.
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include "FileTestSupport.h"

namespace murvo::test {

inline std::string ShellQuoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct ToolRun {
    int exitCode;
    std::string output;
};

// Runs a shell command line, its standard output and error caught in `folder`.
inline ToolRun RunTool(const std::string& command, const fs::path& folder) {
    const fs::path output = folder / "tool-output";
    const int status = std::system((command + " >" + ShellQuoted(output.string()) + " 2>&1").c_str());
    return {WEXITSTATUS(status), ReadBytes(output)};
}

struct CommandOutcome {
    int exitCode;
    std::string out;
    std::string err;
};

// Runs a shell command line in `folder`, its standard output and error caught apart in `io`.
inline CommandOutcome RunCommandIn(const fs::path& folder, const fs::path& io, const std::string& command) {
    const std::string line = "cd " + ShellQuoted(folder.string()) + " && " + command + " >" +
                             ShellQuoted((io / "stdout").string()) + " 2>" + ShellQuoted((io / "stderr").string());
    const int status = std::system(line.c_str());
    return {WEXITSTATUS(status), ReadBytes(io / "stdout"), ReadBytes(io / "stderr")};
}

}  // namespace murvo::test
