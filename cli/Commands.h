// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of the murvo tool, each returning the tool's exit code.
#include <optional>
#include <string>
#include <string_view>

#include "FileFormat.h"

namespace murvo::cli {

enum ExitCode { kSuccess = 0, kUsageError = 1, kReadError = 2, kWriteError = 3 };

using Format = FileFormat;

// An IN or OUT argument: a path, or "-" for standard input or output.
inline constexpr const char* kStandardStream = "-";

struct ConvertOptions {
    std::string input;
    std::string output;
    std::optional<Format> from;
    std::optional<Format> to;
};

int Convert(const ConvertOptions& options);
int CodesToTagsFilter();
int TagsToCodesFilter();
int Info(const std::string& file, std::optional<Format> format);

// Writes `bytes` to standard output: kSuccess, or kWriteError with a message when any of them
// did not arrive.
int WriteStandardOutput(std::string_view bytes);

}  // namespace murvo::cli
