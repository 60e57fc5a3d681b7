// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a loaded table shows that the user should know: entries it cannot be saved with, and
// signs that its text file was misread. `murvo info` lists these, and the editor shows them
// after opening a file.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FileFormat.h"
#include "StringTable.h"

namespace murvo {

struct TableProblems {
    // One sentence each, in row order, at most as many as asked for.
    std::vector<std::string> listed;
    // How many there are in all.
    std::size_t total = 0;
};

// Every entry of rows 0..count-1 that keeps the table from being saved as text or as a game
// file; from a text file, an ID holding a CR is the lone CR in its ID line, which was counted
// as a line end and so shifted every later entry. When `linesLeftOut`, the left-out end of
// `fileName` comes last.
TableProblems FindTableProblems(const StringTable& table, std::uint32_t count, FileFormat readFrom, bool linesLeftOut,
                                const std::string& fileName,
                                std::size_t listed = std::numeric_limits<std::size_t>::max());

// The sentence for a text whose end no entry took.
std::string LinesLeftOutProblem(const std::string& fileName);

// The sentence for a game file with `count` bytes after its Value block.
std::string BytesAfterValueBlockProblem(std::uint64_t count);

// Adds `sentence` to `problems`, listed while fewer than `listed` are.
void AddProblem(TableProblems& problems, const std::string& sentence,
                std::size_t listed = std::numeric_limits<std::size_t>::max());

// A warning for a message box: the listed problems, then how many more there are.
std::string TableProblemsWarning(const std::string& fileName, const TableProblems& problems);

}  // namespace murvo
