#pragma once
// The line-pair text format: all ID lines, then all Value lines, each ended by CR LF.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

#include "Status.h"
#include "StringTable.h"

namespace murvo {

// Reads a line-pair file held in memory, in the two passes the editor's loader makes: first
// EntryCount() IDs with NextId(), then as many Values with NextValue(). The entry count is half
// the number of CR bytes in the whole file, any remainder dropped.
class LinePairReader {
public:
    explicit LinePairReader(std::string bytes);

    std::uint32_t CrCount() const { return crCount_; }
    std::uint32_t EntryCount() const { return crCount_ / 2; }
    // True when the CR count is odd, so the file's last line is not loaded.
    bool LastLineLeftOut() const { return crCount_ % 2 != 0; }
    // A non-empty file without a single CR (its line ends were converted to LF): refused.
    bool HasNoCarriageReturn() const { return !bytes_.empty() && crCount_ == 0; }

    // The next ID line without its line end: the bytes up to the next LF, less a CR before it.
    std::string_view NextId();
    // The next Value: the bytes up to the next CR; the byte after that CR is dropped.
    std::string_view NextValue();

private:
    std::string bytes_;
    std::size_t pos_ = 0;
    std::uint32_t crCount_ = 0;
};

// Checks the problems that make the file unloadable (no CR at all) and returns a message
// naming `fileName`; Ok otherwise. An odd CR count is not an error (see LastLineLeftOut).
Status CheckLinePairText(const LinePairReader& reader, const std::string& fileName);

// The first of rows 0..count-1 that the format cannot hold (a CR in a text, an LF in an ID),
// or -1 when every row can be written.
int FirstUnwritableLinePairRow(const StringTable& table, std::uint32_t count);

// Writes rows 0..count-1: every ID then CR LF, then every Value then CR LF. Refuses, writing
// nothing, a table that FirstUnwritableLinePairRow rejects; the message names the entry.
Status WriteLinePairs(std::ostream& out, const StringTable& table, std::uint32_t count,
                      const std::string& fileName);
// The same into a file, atomically.
Status WriteLinePairFile(const std::filesystem::path& file, const StringTable& table,
                         std::uint32_t count);

}  // namespace murvo
