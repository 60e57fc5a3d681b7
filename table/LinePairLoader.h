#pragma once
// Loads a line-pair text into a string table in two passes: the first counts the text's CR
// bytes (half of them, any remainder dropped, is the entry count), the second fills the table,
// every ID and then every Value, telling an observer of each step so that a window can show
// its progress.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "LinePairFile.h"
#include "Status.h"
#include "StringTable.h"

namespace murvo {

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

    std::uint32_t EntryCount() const { return reader_.EntryCount(); }
    // After Fill: true when bytes remain that no entry took, so a line was left out.
    bool LinesLeftOut() { return reader_.LinesLeftOut(); }

    // The second pass: `table` gets exactly the text's entries in place of its rows, or, when a
    // read or an allocation fails, stays as it was.
    Status Fill(StringTable& table, const StepObserver& step = {});

private:
    LinePairReader reader_;
    std::string shownName_;
    // The text's length: no more bytes than this go into the table's texts.
    std::uint64_t textSize_ = 0;
};

// Both passes at once, for callers that show no progress.
Status LoadLinePairs(std::string bytes, const std::string& shownName, StringTable& table, bool* linesLeftOut = nullptr);

}  // namespace murvo
