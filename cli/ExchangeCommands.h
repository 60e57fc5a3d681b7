// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translators' commands of the murvo tool: export, import, check, stats and diff.
#include <functional>
#include <string>
#include <vector>

#include "Status.h"
#include "StringTable.h"

namespace murvo::cli {

// The exit code of check with errors and of diff with differences.
inline constexpr int kProblemsFound = 4;

bool IsExchangeCommand(const std::string& command);
// Whether the exchange command takes --codepage.
bool TakesCodePage(const std::string& command);
// Runs `command` with the words after it, returning the tool's exit code.
int RunExchangeCommand(const std::string& command, const std::vector<std::string>& words);

// Reads the tables at two paths, in the formats their names tell, side by side; `thenFirst`,
// when given, runs once the first is read.
Status LoadTablePair(const std::string& first, StringTable& firstTable, const std::string& second,
                     StringTable& secondTable, const std::function<void()>& thenFirst = {});

}  // namespace murvo::cli
