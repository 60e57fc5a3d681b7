// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Converts a line-pair text into a canonical game file without building a table, so that a
// large text costs a few bytes of memory per entry: the text is read (never mapped) in parts
// that one pass each, side by side, counts and measures through a buffer of its own (the
// lengths of its lines and of the Values between its CRs), keeping only those lengths; the
// entries are checked as the game file writer checks them, and the write pass reads the texts
// once more, front to back through one buffer. The bytes written are those WriteGameTable writes for the table that the
// line-pair loader (LinePairReader) would load.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "MappedFile.h"
#include "SpoolFile.h"
#include "Status.h"

namespace murvo {

// The lengths of a column's texts in order, most of them in one byte.
class TextLengths {
public:
    void Reserve(std::size_t count) { short_.reserve(count); }
    void Add(std::uint64_t length) {
        if (length < kLong) short_.push_back(static_cast<std::uint8_t>(length));
        else AddLong(length);
    }
    std::size_t Count() const { return short_.size(); }
    // Adds `count` lengths of `other` from its `first` on, and gives their sum.
    std::uint64_t Append(const TextLengths& other, std::size_t first, std::size_t count);

    // Adds lengths through a buffer of its own, which a tight loop fills faster than the
    // lengths themselves; they hold every length added once it is flushed or gone.
    class Appender {
    public:
        explicit Appender(TextLengths& lengths) : lengths_(lengths) {}
        Appender(const Appender&) = delete;
        Appender& operator=(const Appender&) = delete;
        ~Appender() { Flush(); }
        void Add(std::uint64_t length) {
            if (length >= kLong) {
                Flush();
                lengths_.AddLong(length);
                return;
            }
            buffer_[used_++] = static_cast<std::uint8_t>(length);
            if (used_ == kBufferSize) Flush();
        }
        void Flush();

    private:
        static constexpr std::size_t kBufferSize = 4096;

        TextLengths& lengths_;
        std::size_t used_ = 0;
        std::uint8_t buffer_[kBufferSize];
    };

    // Hands the lengths out again in order, from the first.
    class Reader {
    public:
        explicit Reader(const TextLengths& lengths) : lengths_(lengths) {}
        std::uint32_t Next() {
            const std::uint8_t length = lengths_.short_[next_++];
            return length == kLong ? lengths_.long_[nextLong_++] : length;
        }

    private:
        const TextLengths& lengths_;
        std::size_t next_ = 0;
        std::size_t nextLong_ = 0;
    };

private:
    static constexpr std::uint8_t kLong = 0xFF;

    void AddLong(std::uint64_t length);

    // A length below kLong, or kLong for the next one of long_.
    std::vector<std::uint8_t> short_;
    std::vector<std::uint32_t> long_;
};

// Cuts a text in memory into lines as LinePairReader does: an ID runs to the next LF, less a
// CR before it; a Value of known length ends at a CR, the byte after which is dropped; past
// the end, every text is empty.
class LineCutter {
public:
    // Cuts from byte `start` on.
    explicit LineCutter(std::string_view text, std::size_t start = 0) : text_(text), pos_(start) {}
    std::string_view NextId();
    // The next ID or Value whose length is known: empty when that length does not end at a
    // line end there, as when the text changed since it was measured.
    std::optional<std::string_view> NextIdOfLength(std::size_t length);
    std::optional<std::string_view> NextValueOfLength(std::size_t length);
    std::size_t Position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// A regular file read by offset with the system's read calls, from several threads at once;
// each read says whether the file still gave every byte it held when it was opened.
class TextFile {
public:
    TextFile() = default;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;
    ~TextFile();

    Status Open(const std::filesystem::path& file, const std::string& shownName);
    std::uint64_t Size() const { return size_; }
    // Reads the `count` bytes from `offset` on (within Size()); false when the file gave fewer
    // (it shrank) or failed, which Failure() then tells.
    bool ReadAt(std::uint64_t offset, char* into, std::size_t count) const;
    // Whether a read fell short or the file is shorter now than when it was opened.
    bool Shrank() const;
    // The error number of the first read that failed, 0 when none did.
    int Error() const { return error_.load(); }
    // What went wrong: the read error's message, else that the file changed.
    Status Failure(const std::string& shownName) const;

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
    mutable std::atomic<int> error_{0};
    mutable std::atomic<bool> short_{false};
};

struct TextPart;

class LinePairToGame {
public:
    // The text is measured in parts side by side, one for each `smallestPart` bytes up to a
    // few; a test gives small parts to see texts cut across them.
    explicit LinePairToGame(std::size_t smallestPart = kSmallestPart) : smallestPart_(smallestPart) {}

    // Reads the text of `file` and measures it; a file that cannot be read twice (a pipe, a
    // FIFO) is first copied once into a private temporary file. Refuses, with the line-pair
    // loader's messages naming `shownName`, a text that cannot be loaded.
    Status Open(const std::filesystem::path& file, const std::string& shownName);
    // The same for the rest of a stream, which is always copied first.
    Status Open(std::istream& in, const std::string& shownName);

    std::uint32_t EntryCount() const { return entryCount_; }
    // Whether bytes were left that no entry took, so that the last line was left out.
    bool LinesLeftOut() const { return linesLeftOut_; }

    // After a successful Open: writes the game file. An entry that a game file cannot hold is
    // refused before any byte is written, with WriteGameTable's message naming `outName`. Should
    // the text change under the write pass, the write stops with a message naming the text.
    Status Write(std::ostream& out, const std::string& outName);

private:
    Status Measure(const std::filesystem::path& file);
    void MeasureValues(std::vector<TextPart>& parts, std::size_t valuesStart);
    bool FindFirstIdProblem(const std::vector<TextPart>& parts, std::size_t idLinesEnd);
    void CheckRows();
    std::optional<std::string> IdOfRow(std::uint32_t row) const;

    static constexpr std::size_t kSmallestPart = std::size_t{4} << 20;

    std::size_t smallestPart_;
    std::string shownName_;
    SpoolFile spool_;
    TextFile text_;
    std::uint32_t entryCount_ = 0;
    TextLengths idLengths_;
    TextLengths valueLengths_;
    std::uint64_t idBlockSize_ = 0;
    std::uint64_t valueBlockSize_ = 0;
    bool linesLeftOut_ = false;

    // The first ID the game file cannot hold, found while the IDs are measured.
    std::int64_t firstIdProblemRow_ = -1;
    const char* idProblem_ = nullptr;
    // The first entry the game file cannot hold, and the reason.
    std::int64_t refusedRow_ = -1;
    std::string refusedWhy_;
};

}  // namespace murvo
