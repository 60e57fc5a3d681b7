#include "LinePairToGame.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <future>
#include <limits>
#include <new>
#include <system_error>

#include "BackgroundWriter.h"
#include "BufferedOutput.h"
#include "Bytes.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "GameTableLayout.h"
#include "LinePairFile.h"
#include "ReadFile.h"

namespace murvo {

using game_layout::kHeaderSize;
using game_layout::kRecordSize;

namespace {

// Passes release the pages behind them in steps of this size.
constexpr std::size_t kReleaseStep = std::size_t{1} << 21;

constexpr std::size_t kRun = kCountRun;

// What the first bytes of a file hold: how many CRs, and whether a NUL.
struct ByteScan {
    std::uint64_t carriageReturns = 0;
    bool nul = false;
};

// Scans the first `end` bytes of `file` for CRs, and for a NUL when `findNul`, releasing its
// pages behind.
ByteScan ScanBytes(const MappedFile& file, std::size_t end, bool findNul) {
    const std::string_view text = file.Bytes().substr(0, end);
    ByteScan scan;
    std::size_t released = 0;
    for (std::size_t start = 0; start < text.size(); start += kRun) {
        const std::string_view run = text.substr(start, kRun);
        scan.carriageReturns += CountInRun(run, '\r');
        if (findNul && !scan.nul) scan.nul = std::memchr(run.data(), '\0', run.size()) != nullptr;
        if (start + run.size() - released >= kReleaseStep) {
            file.Release(released, start + run.size());
            released = start + run.size();
        }
    }
    return scan;
}

// Where the line after the first `count` LF-ended lines begins, or the end of the text when it
// has fewer: where LineCutter is after `count` IDs.
std::size_t AfterLineFeeds(const MappedFile& file, std::uint64_t count) {
    const std::string_view text = file.Bytes();
    std::size_t released = 0;
    for (std::size_t start = 0; start < text.size() && count > 0; start += kRun) {
        const std::string_view run = text.substr(start, kRun);
        const std::size_t inRun = CountInRun(run, '\n');
        if (inRun >= count) {
            for (std::size_t i = 0;; ++i)
                if (run[i] == '\n' && --count == 0) return start + i + 1;
        }
        count -= inRun;
        if (start + run.size() - released >= kReleaseStep) {
            file.Release(released, start + run.size());
            released = start + run.size();
        }
    }
    return count == 0 ? 0 : text.size();
}

// Releases the pages behind `lines` each time it passes a step.
class ReleaseBehind {
public:
    ReleaseBehind(const MappedFile& file, const LineCutter& lines)
        : file_(file), lines_(lines), from_(lines.Position()), next_(from_ + kReleaseStep) {}
    void Check() {
        if (lines_.Position() < next_) return;
        file_.Release(from_, lines_.Position());
        from_ = lines_.Position();
        next_ = from_ + kReleaseStep;
    }

private:
    const MappedFile& file_;
    const LineCutter& lines_;
    std::size_t from_;
    std::size_t next_;
};

}  // namespace

void TextLengths::AddLong(std::uint64_t length) {
    // A text of 4 GiB or more fills a block by itself, so its entry is refused anyway.
    long_.push_back(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max())));
    short_.push_back(kLong);
}

MappedFile::~MappedFile() {
    if (data_ != nullptr) ::munmap(const_cast<char*>(data_), size_);
}

Status MappedFile::Map(const std::filesystem::path& file, const std::string& shownName) {
    errno = 0;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return CannotOpen(shownName, SystemReason(errno, "open failed"));
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return CannotRead(shownName, SystemReason(error, "read error"));
    }
    size_ = static_cast<std::size_t>(status.st_size);
    if (size_ == 0) {
        ::close(fd);
        return Status::Ok();
    }
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    const int error = errno;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        size_ = 0;
        if (error == ENOMEM) return Status::Fail(NotEnoughMemoryMessage("load", shownName));
        return CannotRead(shownName, SystemReason(error, "read error"));
    }
    data_ = static_cast<const char*>(mapped);
    ::madvise(mapped, size_, MADV_SEQUENTIAL);
    return Status::Ok();
}

void MappedFile::Release(std::size_t begin, std::size_t end) const {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t first = (begin + page - 1) / page * page;
    const std::size_t last = end / page * page;
    if (last > first) ::madvise(const_cast<char*>(data_) + first, last - first, MADV_DONTNEED);
}

std::string_view LineCutter::NextId() {
    if (pos_ >= text_.size()) return {};
    const std::size_t start = pos_;
    const void* lineFeed = std::memchr(text_.data() + start, '\n', text_.size() - start);
    std::size_t end = lineFeed == nullptr ? text_.size()
                                          : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text_.data());
    pos_ = std::min(end + 1, text_.size());
    if (end > start && text_[end - 1] == '\r') {
        --end;
        ++strippedCarriageReturns_;
    }
    return text_.substr(start, end - start);
}

std::string_view LineCutter::NextValue() {
    if (pos_ >= text_.size()) return {};
    const std::size_t start = pos_;
    const void* carriageReturn = std::memchr(text_.data() + start, '\r', text_.size() - start);
    const std::size_t end = carriageReturn == nullptr
                                ? text_.size()
                                : static_cast<std::size_t>(static_cast<const char*>(carriageReturn) - text_.data());
    pos_ = std::min(end + 2, text_.size());
    return text_.substr(start, end - start);
}

std::optional<std::string_view> LineCutter::NextIdOfLength(std::size_t length) {
    const std::size_t start = pos_;
    const std::size_t end = start + length;
    if (end > text_.size()) return std::nullopt;
    // The ID's line ends in LF or CR LF, or with the text, with or without a last CR.
    if (end + 1 >= text_.size() && (end == text_.size() || text_[end] == '\r' || text_[end] == '\n')) {
        pos_ = text_.size();
    } else if (text_[end] == '\n') {
        pos_ = end + 1;
    } else if (text_[end] == '\r' && text_[end + 1] == '\n') {
        pos_ = end + 2;
    } else {
        return std::nullopt;
    }
    return text_.substr(std::min(start, text_.size()), length);
}

std::optional<std::string_view> LineCutter::NextValueOfLength(std::size_t length) {
    if (pos_ >= text_.size()) return length == 0 ? std::optional<std::string_view>(std::string_view()) : std::nullopt;
    const std::size_t start = pos_;
    const std::size_t end = start + length;
    if (end > text_.size() || (end < text_.size() && text_[end] != '\r')) return std::nullopt;
    pos_ = std::min(end + 2, text_.size());
    return text_.substr(start, length);
}

Status LinePairToGame::Open(const std::filesystem::path& file, const std::string& shownName) {
    shownName_ = shownName;
    std::error_code error;
    if (std::filesystem::is_regular_file(file, error)) return Measure(file);
    std::ifstream in;
    if (Status opened = OpenForReading(file, in); !opened.ok()) return opened;
    return Open(in, shownName);
}

Status LinePairToGame::Open(std::istream& in, const std::string& shownName) {
    shownName_ = shownName;
    if (Status made = spool_.Create(); !made.ok()) return made;
    if (Status taken = spool_.Take(in, shownName_); !taken.ok()) return taken;
    if (Status written = spool_.FinishWriting(); !written.ok()) return written;
    return Measure(spool_.Path());
}

Status LinePairToGame::Measure(const std::filesystem::path& file) {
    if (Status mapped = text_.Map(file, shownName_); !mapped.ok()) return mapped;
    // Past four thousand million the count stops rather than wraps, as the line-pair reader's does.
    const auto crCount = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        ScanBytes(text_, text_.Bytes().size(), false).carriageReturns, std::numeric_limits<std::uint32_t>::max()));
    if (Status checked = CheckLinePairText(text_.Bytes().size(), crCount, shownName_); !checked.ok()) return checked;
    entryCount_ = crCount / 2;
    const std::size_t valuesStart = AfterLineFeeds(text_, entryCount_);
    try {
        // The IDs and the Values are measured side by side, the Values on a thread of their own
        // where one can be had.
        std::future<void> values;
        try {
            values = std::async(std::launch::async, [this, valuesStart] { MeasureValues(valuesStart); });
        } catch (const std::system_error&) {
            MeasureValues(valuesStart);
        }
        MeasureIds();
        if (values.valid()) values.get();
        CheckRows();
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return Status::Ok();
}

// The two measures run side by side, each in its own variables until it ends, so that
// neither writes where the other does.
void LinePairToGame::MeasureIds() {
    TextLengths lengths;
    lengths.Reserve(entryCount_);
    std::uint64_t blockSize = 0;
    LineCutter lines(text_.Bytes());
    ReleaseBehind release(text_, lines);
    for (std::uint32_t k = 0; k < entryCount_; ++k) {
        release.Check();
        const std::string_view id = lines.NextId();
        lengths.Add(id.size());
        blockSize += id.size() + 1;
    }
    idLengths_ = std::move(lengths);
    idBlockSize_ = blockSize;
    FindFirstIdProblem(lines.Position(), lines.StrippedCarriageReturns());
}

// An ID line holds what a game file refuses in an ID (a CR, a NUL; never a line feed) only
// when the ID lines hold a NUL or more CRs than those that end them, which two fast scans
// show; only then is each ID looked at.
void LinePairToGame::FindFirstIdProblem(std::size_t idLinesEnd, std::uint64_t lineEndCarriageReturns) {
    const ByteScan idLines = ScanBytes(text_, idLinesEnd, true);
    if (!idLines.nul && idLines.carriageReturns == lineEndCarriageReturns) return;
    LineCutter lines(text_.Bytes());
    for (std::uint32_t k = 0; k < entryCount_; ++k) {
        idProblem_ = game_layout::IdProblem(lines.NextId());
        if (idProblem_ == nullptr) continue;
        firstIdProblemRow_ = k;
        return;
    }
}

void LinePairToGame::MeasureValues(std::size_t valuesStart) {
    TextLengths lengths;
    lengths.Reserve(entryCount_);
    std::uint64_t blockSize = 0;
    LineCutter lines(text_.Bytes(), valuesStart);
    ReleaseBehind release(text_, lines);
    for (std::uint32_t k = 0; k < entryCount_; ++k) {
        release.Check();
        const std::string_view value = lines.NextValue();
        lengths.Add(value.size());
        blockSize += value.size() + 1;
    }
    valueLengths_ = std::move(lengths);
    valueBlockSize_ = blockSize;
    linesLeftOut_ = lines.BytesLeft();
}

// The rows are checked in order, once both of their lengths are known; the IDs were checked
// for what they hold while they were measured, and a Value ends at the first CR after it
// begins, so it holds nothing a game file refuses.
void LinePairToGame::CheckRows() {
    GameRowCheck check;
    TextLengths::Reader ids(idLengths_);
    TextLengths::Reader values(valueLengths_);
    for (std::uint32_t k = 0; k < entryCount_; ++k) {
        std::string why =
            check.Next(ids.Next(), values.Next(), k == firstIdProblemRow_ ? idProblem_ : nullptr, nullptr);
        if (why.empty()) continue;
        refusedRow_ = k;
        refusedWhy_ = std::move(why);
        return;
    }
}

std::string_view LinePairToGame::IdOfRow(std::uint32_t row) const {
    LineCutter lines(text_.Bytes());
    for (std::uint32_t k = 0; k < row; ++k) lines.NextId();
    return lines.NextId();
}

Status LinePairToGame::Write(std::ostream& out, const std::string& outName) {
    if (refusedRow_ >= 0) {
        const auto row = static_cast<std::uint32_t>(refusedRow_);
        return RefuseUnwritableGameRow(outName, row, IdOfRow(row), refusedWhy_);
    }
    const std::uint32_t n = entryCount_;
    // The system copies each block into the file while the next one is made.
    BackgroundWriter background(out);
    std::ostream blocks(&background);
    BufferedOutput file(blocks, kHeaderSize + kRecordSize * n + idBlockSize_ + valueBlockSize_);
    file.AppendWord(n);
    file.AppendWord(static_cast<std::uint32_t>(idBlockSize_));
    file.AppendWord(static_cast<std::uint32_t>(valueBlockSize_));
    TextLengths::Reader ids(idLengths_);
    TextLengths::Reader values(valueLengths_);
    std::uint32_t idOffset = 0;
    std::uint32_t valueOffset = 0;
    for (std::uint32_t k = 0; k < n; ++k) {
        file.AppendWord(idOffset);
        file.AppendWord(valueOffset);
        idOffset += ids.Next() + 1;
        valueOffset += values.Next() + 1;
    }

    // The file may have been written to since it was measured.
    const auto changed = [&] { return CannotRead(shownName_, "it changed while it was converted"); };
    LineCutter lines(text_.Bytes());
    ReleaseBehind release(text_, lines);
    TextLengths::Reader idsAgain(idLengths_);
    for (std::uint32_t k = 0; k < n; ++k) {
        release.Check();
        const std::optional<std::string_view> id = lines.NextIdOfLength(idsAgain.Next());
        if (!id) return changed();
        file.AppendNulTerminated(*id);
    }
    TextLengths::Reader valuesAgain(valueLengths_);
    for (std::uint32_t k = 0; k < n; ++k) {
        release.Check();
        const std::optional<std::string_view> value = lines.NextValueOfLength(valuesAgain.Next());
        if (!value) return changed();
        file.AppendNulTerminated(*value);
    }
    return file.Finish() ? Status::Ok() : CannotWrite(outName, "write error");
}

}  // namespace murvo
