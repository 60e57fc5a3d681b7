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

}  // namespace murvo::test
