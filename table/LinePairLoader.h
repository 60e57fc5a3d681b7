// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Loads a line-pair text into a string table in two passes: the first counts the text's CR
// bytes (half of them, any remainder dropped, is the entry count), the second fills the table,
// every ID and then every Value, telling an observer of each step so that a window can show
// its progress.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "LinePairFile.h"
#include "Status.h"
#include "StringTable.h"

namespace murvo {

// Where the lines of a line-pair text lie, as the writer that wrote it knows them: its entry
// count and size, and where the ID line and the Value line of every kRowsPerMark-th row begin
// (rows 0, kRowsPerMark, 2 kRowsPerMark, ...). Every line of such a text ends in CR LF.
struct LinePairLayout {
    static constexpr std::uint32_t kRowsPerMark = 1 << 16;

    std::uint32_t entryCount = 0;
    std::uint64_t size = 0;
    std::vector<std::uint64_t> idLineStarts;
    std::vector<std::uint64_t> valueLineStarts;

    bool operator==(const LinePairLayout&) const = default;
};

// Notes a LinePairLayout as a writer writes every ID line, then every Value line.
class LinePairLayoutNotes {
public:
    // Notes into `layout` (nothing when it is null) a text of `entryCount` entries.
    LinePairLayoutNotes(LinePairLayout* layout, std::uint32_t entryCount);
    // The line of row `row` written next, `textSize` bytes before its line end.
    void Line(bool isValue, std::uint32_t row, std::size_t textSize) {
        if (layout_ == nullptr) return;
        if (row % LinePairLayout::kRowsPerMark == 0)
            (isValue ? layout_->valueLineStarts : layout_->idLineStarts).push_back(written_);
        written_ += textSize + 2;
    }
    // Every line is written.
    void Finish() {
        if (layout_ != nullptr) layout_->size = written_;
    }

private:
    LinePairLayout* layout_;
    std::uint64_t written_ = 0;
};

class LinePairLoader {
public:
    // Told of positions 0 .. 2 * EntryCount() - 1 in order: an ID row added, then a Value set.
    using StepObserver = std::function<void(std::uint32_t position)>;

    // The first pass, over a file read in blocks or over a text in memory. Refuses, with a
    // message naming `shownName`, a text that cannot be loaded; failures to open or read name
    // the file.
    // `counted`, when given, is told after each block of the file how many bytes are counted.
    Status CountFile(const std::filesystem::path& file, const std::string& shownName,
                     const LinePairReader::CountObserver& counted = {});
    Status CountText(std::string bytes, const std::string& shownName);

    std::uint32_t EntryCount() const { return entryCount_; }
    // After Fill: true when bytes remain that no entry took, so a line was left out.
    bool LinesLeftOut() { return reader_.LinesLeftOut(); }

    // The second pass: `table` gets exactly the text's entries in place of its rows, or, when a
    // read or an allocation fails, stays as it was.
    Status Fill(StringTable& table, const StepObserver& step = {});

    // Both passes at once for a file that `layout` describes, as the writer that just wrote it
    // gave it: no count, and a large table filled in parts side by side. `done` is told, once
    // the texts are in and before `table` takes them, how many steps a Fill would have told
    // (every one of them done). When the file is not as `layout` says (it changed since, it
    // cannot be read, or a text is too long for the parts), nothing is filled or told and none
    // comes back: the two passes then give the file's result and messages. Otherwise the
    // result is a Fill's; `table` stays as it was when memory runs out.
    using StepsObserver = std::function<void(std::uint32_t steps)>;
    std::optional<Status> FillLaidOut(const std::filesystem::path& file, const std::string& shownName,
                                      const LinePairLayout& layout, StringTable& table, const StepsObserver& done = {});

private:
    LinePairReader reader_;
    std::string shownName_;
    // The text's length: no more bytes than this go into the table's texts.
    std::uint64_t textSize_ = 0;
    std::uint32_t entryCount_ = 0;
};

// Both passes at once, for callers that show no progress.
Status LoadLinePairs(std::string bytes, const std::string& shownName, StringTable& table, bool* linesLeftOut = nullptr);

}  // namespace murvo
