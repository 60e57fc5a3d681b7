// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The line-pair text format: all ID lines, then all Value lines, each ended by CR LF.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "AtomicFile.h"
#include "Status.h"
#include "StringTable.h"

namespace murvo {

// The length of the ID on the ID line of `text` that runs from `start` to `lineEnd`, its LF
// or the text's end: a CR just before that belongs to the line end, not to the ID.
inline std::size_t IdLength(std::string_view text, std::size_t start, std::size_t lineEnd) {
    return lineEnd - start - (lineEnd > start && text[lineEnd - 1] == '\r' ? 1 : 0);
}

// Reads a line-pair text in the two passes the editor's loader makes: first EntryCount() IDs
// with NextId(), then as many Values with NextValue(). The entry count is half the number of
// CR bytes in the whole text, any remainder dropped. The text is held in memory, or read from
// a file in blocks, so that a large file never sits in memory whole.
class LinePairReader {
public:
    static constexpr std::size_t kBlockSize = 1 << 18;

    // A reader with no text; Open gives it a file's.
    LinePairReader() = default;
    explicit LinePairReader(std::string bytes);

    // Reads `file` through to its end to count its CR bytes, then hands its lines out as the
    // Next calls ask, `blockSize` bytes at a time. A file that cannot be read twice (a pipe, a
    // FIFO) is held in memory instead. The message names the file and the reason when it
    // cannot be opened or read, or when memory runs out.
    // `counted`, when given, is told after each block how many bytes have been counted so far.
    using CountObserver = std::function<void(std::uint64_t counted)>;
    Status Open(const std::filesystem::path& file, std::size_t blockSize = kBlockSize,
                const CountObserver& counted = {});

    std::uint32_t CrCount() const { return crCount_; }
    std::uint32_t EntryCount() const { return crCount_ / 2; }
    // A non-empty file without a single CR (its line ends were converted to LF): refused.
    bool HasNoCarriageReturn() const { return size_ != 0 && crCount_ == 0; }

    // The next ID line without its line end: the bytes up to the next LF, less a CR before it.
    // The text stays valid until the next call.
    std::string_view NextId();
    // The next Value: the bytes up to the next CR; the byte after that CR is dropped.
    std::string_view NextValue();
    // After EntryCount() IDs and Values: whether bytes are left that no entry took, so that the
    // last line was left out. An odd CR count alone does not tell: a lone CR inside an ID line
    // is counted too, and then every line is taken.
    bool LinesLeftOut();

    // Whether every read of the file after Open succeeded; when one failed, the texts ended
    // there and the message names the file and the reason.
    const Status& ReadStatus() const { return readStatus_; }

private:
    void Hold(std::string bytes);
    // True when no byte is left, reading on from the file as needed.
    bool Exhausted();
    // Where `byte` next occurs from pos_ on, reading on as needed; end_ when the text ends first.
    std::size_t Find(char byte);
    // Keeps the bytes not yet handed out and appends the file's next ones.
    void ReadMore();

    // The whole text, or the part of the file read and not yet handed out (from pos_ to end_).
    std::string bytes_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::uint64_t size_ = 0;
    std::uint32_t crCount_ = 0;
    std::ifstream file_;
    bool more_ = false;
    std::string fileName_;
    Status readStatus_;
};

// Checks the problems that make the file unloadable (no CR at all) and returns a message
// naming `fileName`; Ok otherwise. Lines left out are not an error (see LinesLeftOut).
Status CheckLinePairText(const LinePairReader& reader, const std::string& fileName);
// The same for a text of `size` bytes that holds `crCount` CR bytes.
Status CheckLinePairText(std::uint64_t size, std::uint32_t crCount, const std::string& fileName);

// What in an entry the format cannot hold ("its ID holds a CR byte"), or nullptr: a CR in a
// text, an LF in an ID.
const char* LinePairProblem(std::string_view id, std::string_view value);

// The first of rows 0..count-1 that the format cannot hold, or -1 when every row can be written.
int FirstUnwritableLinePairRow(const StringTable& table, std::uint32_t count);

// Writes rows 0..count-1: every ID then CR LF, then every Value then CR LF. Refuses, writing
// nothing, a table that FirstUnwritableLinePairRow rejects; the message names the entry.
Status WriteLinePairs(std::ostream& out, const StringTable& table, std::uint32_t count, const std::string& fileName);
// The same into a file, atomically.
Status WriteLinePairFile(const std::filesystem::path& file, const StringTable& table, std::uint32_t count);

}  // namespace murvo
