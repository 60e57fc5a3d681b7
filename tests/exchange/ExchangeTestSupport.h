#pragma once
// The game file bytes of a table, and the outside programs the exchange tests
// run on what we write.
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "StringTable.h"

namespace murvo::test {

// The table as the game file the editor would save: what "the same table byte for byte" means.
inline std::string GameFileOf(const StringTable& table) {
    std::ostringstream out;
    const Status written = WriteGameTable(out, table, static_cast<std::uint32_t>(table.GetItemCount()), "table");
    EXPECT_TRUE(written.ok()) << written.message;
    return out.str();
}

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
