// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinePairToGame.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <span>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "BackgroundWriter.h"
#include "BufferedOutput.h"
#include "Bytes.h"
#include "FileMessages.h"
#include "GameTableFile.h"
#include "GameTableLayout.h"
#include "LinePairFile.h"
#include "Parts.h"
#include "ReadFile.h"

namespace murvo {

using game_layout::kHeaderSize;
using game_layout::kRecordSize;

namespace {

// Each pass reads the text in chunks of this size into a buffer of its own, used again for
// every chunk: a multiple of the 64-byte blocks the scan takes.
constexpr std::size_t kChunk = std::size_t{1} << 20;

constexpr std::size_t kRun = kCountRun;

// How many parts of the text are measured side by side at most.
constexpr std::size_t kMostParts = 8;

// A part keeps where the line after each this many of its LF-ended lines begins, so that the
// line after any count of them is found by reading at most this many lines.
constexpr std::size_t kLineMarkStep = 4096;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The stretch of a text that a pass reads front to back, in one buffer that it reuses.
class TextWindow {
public:
    explicit TextWindow(const TextFile& file) : file_(file) {}
    // Holds the bytes from `from` on (never before the last `from` held), at least `least` of
    // them or up to the text's end; false when the file no longer gave them.
    bool Hold(std::uint64_t from, std::size_t least) {
        const std::uint64_t wanted = std::min<std::uint64_t>(from + least, file_.Size());
        if (from >= start_ && wanted <= start_ + held_) return true;
        const std::size_t kept =
            from >= start_ && from < start_ + held_ ? static_cast<std::size_t>(start_ + held_ - from) : 0;
        if (kept > 0) std::memmove(buffer_.data(), buffer_.data() + (from - start_), kept);
        const std::size_t room = std::max<std::size_t>(kChunk, static_cast<std::size_t>(wanted - from));
        if (buffer_.size() < room) buffer_.resize(room);
        start_ = from;
        held_ = kept;
        const std::size_t more =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - held_, file_.Size() - (start_ + held_)));
        if (!file_.ReadAt(start_ + held_, buffer_.data() + held_, more)) return false;
        held_ += more;
        return true;
    }
    // What is held, as a text that ends where the held bytes end.
    std::string_view Bytes() const { return {buffer_.data(), held_}; }
    std::uint64_t Start() const { return start_; }

private:
    const TextFile& file_;
    std::vector<char> buffer_;
    std::uint64_t start_ = 0;
    std::size_t held_ = 0;
};

// Cuts the IDs or Values of known lengths from a text read through a window, from `position`
// on, as LineCutter cuts them from a text in memory: the window always holds a text's line end
// and the byte after it, or reaches the text's end, so each cut sees what it would see there.
class WindowCutter {
public:
    WindowCutter(const TextFile& file, std::uint64_t position) : window_(file), position_(position) {}
    // The next text, or none when it does not end at a line end there (the text changed since
    // it was measured); `failed` is set when the file gave fewer bytes than it held.
    std::optional<std::string_view> Next(std::size_t length, bool id) {
        if (!window_.Hold(position_, length + 2)) {
            failed_ = true;
            return std::nullopt;
        }
        LineCutter lines(window_.Bytes(), static_cast<std::size_t>(position_ - window_.Start()));
        std::optional<std::string_view> text = id ? lines.NextIdOfLength(length) : lines.NextValueOfLength(length);
        position_ = window_.Start() + lines.Position();
        return text;
    }
    bool Failed() const { return failed_; }

private:
    TextWindow window_;
    std::uint64_t position_;
    bool failed_ = false;
};

// Where the line after the first `count` LF-ended lines from `start` begins, or the text's end
// when it has fewer; kNone when the file no longer gave its bytes.
std::size_t AfterLineFeeds(const TextFile& file, std::size_t start, std::uint64_t count) {
    TextWindow window(file);
    for (; start < file.Size() && count > 0; start += kRun) {
        if (!window.Hold(start, kRun)) return kNone;
        const std::string_view run = window.Bytes().substr(static_cast<std::size_t>(start - window.Start()), kRun);
        const std::size_t inRun = CountInRun(run, '\n');
        if (inRun >= count) {
            for (std::size_t i = 0;; ++i)
                if (run[i] == '\n' && --count == 0) return start + i + 1;
        }
        count -= inRun;
    }
    return count == 0 ? start : static_cast<std::size_t>(file.Size());
}

// The first LF at or after `from`, or kNone.
std::size_t LineFeedFrom(const TextFile& file, std::size_t from) {
    TextWindow window(file);
    for (; from < file.Size(); from += kChunk) {
        if (!window.Hold(from, kChunk)) return kNone;
        const std::string_view bytes = window.Bytes().substr(static_cast<std::size_t>(from - window.Start()), kChunk);
        if (const std::size_t at = bytes.find('\n'); at != std::string_view::npos) return from + at;
    }
    return kNone;
}

}  // namespace

// What one pass over a part of the text finds. A part begins where a line begins (at the
// text's start or after an LF), so that neither a line nor a run of CRs reaches into it from
// the part before.
struct TextPart {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t carriageReturns = 0;
    // The IDs' lengths (IdLength) of the lines that end in an LF in this part; and where the
    // line after the last of them begins.
    TextLengths lines;
    std::size_t lastLineStart = 0;
    // Where the line after each kLineMarkStep-th of those lines begins.
    std::vector<std::size_t> lineMarks;
    // The CRs that end a Value wherever Values are cut from a line start before them: in a run
    // of CRs, the first, third and so on, the byte after each being dropped. Kept as the first
    // one's position, each next one's distance from the one before less those two bytes (the
    // length of the Value between them), and the last one's position.
    std::size_t firstCut = kNone;
    std::size_t lastCut = kNone;
    TextLengths cutGaps;
    // The first NUL, and the first CR that an ID line would keep (one neither right before an
    // LF nor the text's last byte), or kNone.
    std::size_t firstNul = kNone;
    std::size_t firstKeptCarriageReturn = kNone;
    // Whether the file gave fewer bytes than it held when it was opened.
    bool failed = false;
};

namespace {

// Which of the 64 bytes from `bytes` on are `byte`, one bit each, the first in the lowest.
std::uint64_t BytesEqualTo(const char* bytes, char byte) {
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(byte);
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
        mask |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, wanted))))
                << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i) mask |= static_cast<std::uint64_t>(bytes[i] == byte) << i;
    return mask;
#endif
}

// The pass over one part, chunk by chunk and 64 bytes at a time within each: the LFs and the
// CRs among them are found as bits and taken in order. The chunk is read with the byte before
// it (an LF's CR) and the byte after it (a CR's LF). The part is filled in a copy of its own,
// so that threads filling parts side by side never write to the same cache line.
void ScanPart(const TextFile& file, TextPart& filled) {
    TextPart part = std::move(filled);
    constexpr std::size_t kBlock = 64;
    const std::uint64_t size = file.Size();
    // The byte before the chunk, the chunk, the byte after it, and room for a last short block.
    std::vector<char> buffer(1 + kChunk + kBlock);
    std::size_t lineStart = part.begin;
    std::size_t lineCount = 0;
    std::size_t previousCr = kNone;
    std::size_t runStart = 0;
    TextLengths::Appender lines(part.lines);
    TextLengths::Appender cutGaps(part.cutGaps);
    for (std::size_t chunk = part.begin; chunk < part.end; chunk += kChunk) {
        const std::size_t length = std::min(kChunk, part.end - chunk);
        const std::size_t readable = static_cast<std::size_t>(std::min<std::uint64_t>(length + 1, size - chunk));
        if (!file.ReadAt(chunk, buffer.data() + 1, readable)) {
            part.failed = true;
            break;
        }
        // Bytes past the text read as none of those looked for.
        std::memset(buffer.data() + 1 + readable, 'x', buffer.size() - 1 - readable);
        const auto byteAt = [&](std::size_t at) { return buffer[1 + at - chunk]; };
        for (std::size_t block = chunk; block < chunk + length; block += kBlock) {
            const char* bytes = buffer.data() + 1 + (block - chunk);
            const std::size_t inBlock = std::min(kBlock, chunk + length - block);
            std::uint64_t lineFeeds = BytesEqualTo(bytes, '\n');
            std::uint64_t crs = BytesEqualTo(bytes, '\r');
            std::uint64_t nuls = part.firstNul == kNone ? BytesEqualTo(bytes, '\0') : 0;
            if (inBlock < kBlock) {
                // The next part's bytes belong to its own pass.
                const std::uint64_t within = (std::uint64_t{1} << inBlock) - 1;
                lineFeeds &= within;
                crs &= within;
                nuls &= within;
            }
            for (; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
                const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(lineFeeds));
                lines.Add(at - lineStart - (at > lineStart && byteAt(at - 1) == '\r' ? 1 : 0));
                lineStart = at + 1;
                if (++lineCount % kLineMarkStep == 0) part.lineMarks.push_back(lineStart);
            }
            for (; crs != 0; crs &= crs - 1) {
                const std::size_t at = block + static_cast<std::size_t>(std::countr_zero(crs));
                ++part.carriageReturns;
                if (previousCr == kNone || at != previousCr + 1) runStart = at;
                previousCr = at;
                if (part.firstKeptCarriageReturn == kNone && at + 1 < size && byteAt(at + 1) != '\n')
                    part.firstKeptCarriageReturn = at;
                if ((at - runStart) % 2 == 0) {
                    if (part.firstCut == kNone) part.firstCut = at;
                    else cutGaps.Add(at - part.lastCut - 2);
                    part.lastCut = at;
                }
            }
            if (nuls != 0) part.firstNul = block + static_cast<std::size_t>(std::countr_zero(nuls));
        }
        // The byte before the next chunk.
        buffer[0] = buffer[length];
    }
    lines.Flush();
    cutGaps.Flush();
    part.lastLineStart = lineStart;
    filled = std::move(part);
}

}  // namespace

void TextLengths::AddLong(std::uint64_t length) {
    // A text of 4 GiB or more fills a block by itself, so its entry is refused anyway.
    long_.push_back(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max())));
    short_.push_back(kLong);
}

std::uint64_t TextLengths::Append(const TextLengths& other, std::size_t first, std::size_t count) {
    const auto bytes = [&](std::size_t from, std::size_t length) {
        return std::string_view(reinterpret_cast<const char*>(other.short_.data()) + from, length);
    };
    const auto longsIn = [&](std::size_t from, std::size_t length) {
        return CountOf(bytes(from, length), static_cast<char>(kLong));
    };
    const std::size_t longsBefore = longsIn(0, first);
    const std::size_t longs = longsIn(first, count);
    std::uint64_t sum = 0;
    for (const std::uint8_t length : std::span(other.short_).subspan(first, count)) sum += length;
    sum -= std::uint64_t{kLong} * longs;
    const auto longFirst = other.long_.begin() + static_cast<std::ptrdiff_t>(longsBefore);
    for (auto length = longFirst; length != longFirst + static_cast<std::ptrdiff_t>(longs); ++length) sum += *length;
    short_.insert(short_.end(), other.short_.begin() + static_cast<std::ptrdiff_t>(first),
                  other.short_.begin() + static_cast<std::ptrdiff_t>(first + count));
    long_.insert(long_.end(), longFirst, longFirst + static_cast<std::ptrdiff_t>(longs));
    return sum;
}

void TextLengths::Appender::Flush() {
    lengths_.short_.insert(lengths_.short_.end(), buffer_, buffer_ + used_);
    used_ = 0;
}

std::string_view LineCutter::NextId() {
    if (pos_ >= text_.size()) return {};
    const std::size_t start = pos_;
    const void* lineFeed = std::memchr(text_.data() + start, '\n', text_.size() - start);
    const std::size_t end = lineFeed == nullptr
                                ? text_.size()
                                : static_cast<std::size_t>(static_cast<const char*>(lineFeed) - text_.data());
    pos_ = std::min(end + 1, text_.size());
    return text_.substr(start, IdLength(text_, start, end));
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

namespace {

// Splits the text into parts that begin where lines begin, one for each `smallestPart` bytes
// up to kMostParts, and makes the pass over each, side by side on threads of their own where
// they can be had. Empty when the file no longer gave its bytes.
std::vector<TextPart> ScanParts(const TextFile& file, std::size_t smallestPart) {
    const auto size = static_cast<std::size_t>(file.Size());
    const std::size_t count = std::clamp<std::size_t>(size / std::max<std::size_t>(smallestPart, 1), 1, kMostParts);
    std::vector<TextPart> parts;
    std::size_t begin = 0;
    for (std::size_t i = 1; i <= count && begin < size; ++i) {
        std::size_t end = size;
        if (i < count) {
            const std::size_t lineFeed = LineFeedFrom(file, std::max(begin, size / count * i));
            if (lineFeed != kNone) end = lineFeed + 1;
            else if (file.Shrank()) return {};
        }
        TextPart part;
        part.begin = begin;
        part.end = end;
        // Room for a line, and a cut, every four bytes: the system gives the pages only as
        // they are filled, and the lengths are seldom moved to a larger room.
        part.lines.Reserve((end - begin) / 4);
        part.cutGaps.Reserve((end - begin) / 4);
        parts.push_back(std::move(part));
        begin = end;
    }
    InParts(parts.size(), [&](std::size_t part) { ScanPart(file, parts[part]); });
    return parts;
}

// The lengths of the first `count` IDs: the LF-ended lines, then the line the text ends with
// (its length given by `tail`), then empty ones; `blockSize` receives the size of their
// block. The parts' line lengths are let go once taken.
TextLengths IdLengthsOf(std::vector<TextPart>& parts, std::uint64_t tail, std::uint32_t count,
                        std::uint64_t& blockSize) {
    TextLengths lengths;
    lengths.Reserve(count);
    std::uint64_t textBytes = 0;
    std::size_t taken = 0;
    for (TextPart& part : parts) {
        const std::size_t take = std::min<std::size_t>(part.lines.Count(), count - taken);
        textBytes += lengths.Append(part.lines, 0, take);
        taken += take;
        part.lines = TextLengths();
    }
    TextLengths::Appender adding(lengths);
    if (taken < count) {
        adding.Add(tail);
        textBytes += tail;
        ++taken;
    }
    for (; taken < count; ++taken) adding.Add(0);
    adding.Flush();
    blockSize = textBytes + count;
    return lengths;
}

// Where the Values begin: after the first `count` LF-ended lines, or at the end of a text that
// has fewer; kNone when the file no longer gave its bytes.
std::size_t ValuesStartOf(const std::vector<TextPart>& parts, const TextFile& file, std::uint32_t count) {
    if (count == 0) return 0;
    std::uint64_t before = 0;
    for (const TextPart& part : parts) {
        if (before + part.lines.Count() >= count) {
            const std::uint64_t within = count - before;
            const std::size_t marks = std::min<std::size_t>(within / kLineMarkStep, part.lineMarks.size());
            const std::size_t from = marks == 0 ? part.begin : part.lineMarks[marks - 1];
            return AfterLineFeeds(file, from, within - marks * kLineMarkStep);
        }
        before += part.lines.Count();
    }
    return static_cast<std::size_t>(file.Size());
}

}  // namespace

Status LinePairToGame::Measure(const std::filesystem::path& file) {
    if (Status opened = text_.Open(file, shownName_); !opened.ok()) return opened;
    const auto size = static_cast<std::size_t>(text_.Size());
    try {
        std::vector<TextPart> parts = ScanParts(text_, smallestPart_);
        if (text_.Shrank()) return text_.Failure(shownName_);
        std::uint64_t carriageReturns = 0;
        for (const TextPart& part : parts) carriageReturns += part.carriageReturns;
        // Past four thousand million the count stops rather than wraps, as the line-pair reader's does.
        const auto crCount = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(carriageReturns, std::numeric_limits<std::uint32_t>::max()));
        if (Status checked = CheckLinePairText(size, crCount, shownName_); !checked.ok()) return checked;
        entryCount_ = crCount / 2;
        const std::size_t valuesStart = ValuesStartOf(parts, text_, entryCount_);
        // The line the text ends with, when it holds an ID: its length less a last CR.
        const std::size_t tailStart = parts.empty() ? size : parts.back().lastLineStart;
        char last = '\0';
        if (valuesStart == kNone || (size > 0 && !text_.ReadAt(size - 1, &last, 1))) return text_.Failure(shownName_);
        const std::uint64_t tail = size - tailStart - (size > tailStart && last == '\r' ? 1 : 0);
        // The Values' lengths are measured here and the IDs' gathered beside them, on a thread of
        // their own where one can be had; the two take different members of the parts.
        InParts(2, [&](std::size_t part) {
            if (part == 0) MeasureValues(parts, valuesStart);
            else idLengths_ = IdLengthsOf(parts, tail, entryCount_, idBlockSize_);
        });
        if (!FindFirstIdProblem(parts, valuesStart)) return text_.Failure(shownName_);
        CheckRows();
        if (text_.Shrank()) return text_.Failure(shownName_);
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return Status::Ok();
}

// The Values are cut from `valuesStart` on: each runs to the next CR that ends a Value, the
// last one found to the text's end, and those after it are empty. Between two such CRs of a
// part, the part's cut gaps are the Values' lengths already; the parts' cuts are let go once
// taken.
void LinePairToGame::MeasureValues(std::vector<TextPart>& parts, std::size_t valuesStart) {
    const auto size = static_cast<std::size_t>(text_.Size());
    TextLengths lengths;
    lengths.Reserve(entryCount_);
    std::uint64_t textBytes = 0;
    std::size_t left = entryCount_;
    // Where the next Value begins.
    std::size_t position = valuesStart;
    for (TextPart& part : parts) {
        if (left == 0 || position >= size) break;
        if (part.firstCut == kNone || part.lastCut < position) continue;
        std::size_t cut = part.firstCut;
        std::size_t gap = 0;
        for (TextLengths::Reader gaps(part.cutGaps); cut < position; ++gap) cut += std::size_t{gaps.Next()} + 2;
        lengths.Add(cut - position);
        textBytes += cut - position;
        --left;
        const std::size_t take = std::min(left, part.cutGaps.Count() - gap);
        const std::uint64_t taken = lengths.Append(part.cutGaps, gap, take);
        textBytes += taken;
        left -= take;
        position = cut + static_cast<std::size_t>(taken) + 2 * take + 2;
        part.cutGaps = TextLengths();
    }
    position = std::min(position, size);
    TextLengths::Appender adding(lengths);
    if (left > 0 && position < size) {
        adding.Add(size - position);
        textBytes += size - position;
        --left;
        position = size;
    }
    for (; left > 0; --left) adding.Add(0);
    adding.Flush();
    valueLengths_ = std::move(lengths);
    valueBlockSize_ = textBytes + entryCount_;
    linesLeftOut_ = position < size;
}

// An ID holds what a game file refuses in an ID (a CR, a NUL; never a line feed) only when
// the ID lines hold a NUL or a CR that does not end a line, which the pass over the parts
// shows; only then is each ID looked at. False when the file no longer gave its bytes.
bool LinePairToGame::FindFirstIdProblem(const std::vector<TextPart>& parts, std::size_t idLinesEnd) {
    bool suspect = false;
    for (const TextPart& part : parts)
        suspect = suspect || part.firstNul < idLinesEnd || part.firstKeptCarriageReturn < idLinesEnd;
    if (!suspect) return true;
    WindowCutter lines(text_, 0);
    TextLengths::Reader lengths(idLengths_);
    for (std::uint32_t k = 0; k < entryCount_; ++k) {
        const std::optional<std::string_view> id = lines.Next(lengths.Next(), true);
        if (!id) return false;
        idProblem_ = game_layout::IdProblem(*id);
        if (idProblem_ == nullptr) continue;
        firstIdProblemRow_ = k;
        return true;
    }
    return true;
}

// The rows are checked in order, once both of their lengths are known; the IDs were checked
// for what they hold while they were measured, and a Value ends at the first CR after it
// begins, so it holds nothing a game file refuses.
void LinePairToGame::CheckRows() {
    // Without an ID that holds what a game file refuses, only a block past 32 bits has a row
    // to refuse.
    if (firstIdProblemRow_ < 0 && idBlockSize_ <= game_layout::kMaxBlockSize &&
        valueBlockSize_ <= game_layout::kMaxBlockSize)
        return;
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

std::optional<std::string> LinePairToGame::IdOfRow(std::uint32_t row) const {
    WindowCutter lines(text_, 0);
    TextLengths::Reader lengths(idLengths_);
    for (std::uint32_t k = 0; k < row; ++k)
        if (!lines.Next(lengths.Next(), true)) return std::nullopt;
    const std::optional<std::string_view> id = lines.Next(lengths.Next(), true);
    if (!id) return std::nullopt;
    return std::string(*id);
}

Status LinePairToGame::Write(std::ostream& out, const std::string& outName) {
    if (refusedRow_ >= 0) {
        const auto row = static_cast<std::uint32_t>(refusedRow_);
        const std::optional<std::string> id = IdOfRow(row);
        if (!id) return text_.Failure(shownName_);
        return RefuseUnwritableGameRow(outName, row, *id, refusedWhy_);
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
    WindowCutter lines(text_, 0);
    const auto changed = [&] { return lines.Failed() ? text_.Failure(shownName_) : ChangedWhileConverted(shownName_); };
    TextLengths::Reader idsAgain(idLengths_);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::optional<std::string_view> id = lines.Next(idsAgain.Next(), true);
        if (!id) return changed();
        file.AppendNulTerminated(*id);
    }
    TextLengths::Reader valuesAgain(valueLengths_);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::optional<std::string_view> value = lines.Next(valuesAgain.Next(), false);
        if (!value) return changed();
        file.AppendNulTerminated(*value);
    }
    if (text_.Shrank()) return text_.Failure(shownName_);
    const bool finished = file.Finish();
    return finished ? Status::Ok() : CannotWrite(outName, "write error");
}

TextFile::~TextFile() {
    if (fd_ >= 0) ::close(fd_);
}

Status TextFile::Open(const std::filesystem::path& file, const std::string& shownName) {
    errno = 0;
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return CannotOpen(shownName, SystemReason(errno, "open failed"));
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return CannotRead(shownName, SystemReason(errno, "read error"));
    size_ = static_cast<std::uint64_t>(status.st_size);
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    return Status::Ok();
}

bool TextFile::ReadAt(std::uint64_t offset, char* into, std::size_t count) const {
    while (count > 0) {
        const ssize_t got = ::pread(fd_, into, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            int none = 0;
            error_.compare_exchange_strong(none, errno);
            return false;
        }
        if (got == 0) {
            short_.store(true);
            return false;
        }
        into += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

bool TextFile::Shrank() const {
    if (short_.load() || error_.load() != 0) return true;
    struct stat status {};
    return ::fstat(fd_, &status) == 0 && static_cast<std::uint64_t>(status.st_size) < size_;
}

Status TextFile::Failure(const std::string& shownName) const {
    if (const int error = Error(); error != 0) return CannotRead(shownName, SystemReason(error, "read error"));
    return ChangedWhileConverted(shownName);
}

}  // namespace murvo
