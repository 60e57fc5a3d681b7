#pragma once
// The commands of the murvo tool, each returning the tool's exit code.
#include <optional>
#include <string>

namespace murvo::cli {

enum ExitCode { kSuccess = 0, kUsageError = 1, kReadError = 2, kWriteError = 3 };

enum class Format { kGame, kText };

// An IN or OUT argument: a path, or "-" for standard input or output.
inline constexpr const char* kStandardStream = "-";

struct ConvertOptions {
    std::string input;
    std::string output;
    std::optional<Format> from;
    std::optional<Format> to;
};

// The format a file name's extension names (.bin or .txt, any case), if any.
std::optional<Format> FormatOfName(const std::string& name);

int Convert(const ConvertOptions& options);
int CodesToTagsFilter();
int TagsToCodesFilter();
int Info(const std::string& file, std::optional<Format> format);

}  // namespace murvo::cli
