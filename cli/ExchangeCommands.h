// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translators' commands of the murvo tool: export, import, check, stats and diff.
#include <string>
#include <vector>

namespace murvo::cli {

// The exit code of check with errors and of diff with differences.
inline constexpr int kProblemsFound = 4;

bool IsExchangeCommand(const std::string& command);
// Whether the exchange command takes --codepage.
bool TakesCodePage(const std::string& command);
// Runs `command` with the words after it, returning the tool's exit code.
int RunExchangeCommand(const std::string& command, const std::vector<std::string>& words);

}  // namespace murvo::cli
