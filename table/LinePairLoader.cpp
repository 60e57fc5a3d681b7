// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinePairLoader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include "Bytes.h"
#include "FileMessages.h"
#include "Parts.h"
#include "ReadFile.h"

namespace murvo {

namespace {

// Each part of a laid-out text is read through a buffer of its own this large.
constexpr std::size_t kPartBuffer = LinePairReader::kBlockSize;

// The rows of a laid-out text and where their lines lie in it, checked against each other so
// that the texts of every run of rows have a place of their own in the table: the texts are
// the lines less their line ends, every ID and then every Value, as a Fill lays them out.
class LaidOutText {
public:
    // False when the marks cannot describe a text of `layout`'s count and size.
    static bool Fits(const LinePairLayout& layout) {
        const std::uint64_t n = layout.entryCount;
        const std::size_t marks = n == 0 ? 0 : static_cast<std::size_t>((n - 1) / LinePairLayout::kRowsPerMark + 1);
        if (layout.idLineStarts.size() != marks || layout.valueLineStarts.size() != marks) return false;
        if (n == 0) return layout.size == 0;
        // Row indices are ints in the table.
        if (n > static_cast<std::uint64_t>(INT_MAX) || layout.idLineStarts[0] != 0) return false;
        const LaidOutText text(layout);
        // Every line holds at least its line end, so the texts before a mark never take less
        // room than the texts before the one before it.
        const auto holdsLineEnds = [&](std::uint64_t begin, std::uint64_t end, std::size_t mark) {
            return begin <= end && end - begin >= 2 * std::uint64_t{text.Row(mark + 1) - text.Row(mark)};
        };
        for (std::size_t mark = 0; mark < marks; ++mark) {
            if (!holdsLineEnds(text.IdLine(mark), text.IdLine(mark + 1), mark) ||
                !holdsLineEnds(text.ValueLine(mark), text.ValueLine(mark + 1), mark))
                return false;
        }
        return true;
    }

    explicit LaidOutText(const LinePairLayout& layout) : layout_(layout) {}

    std::size_t Marks() const { return layout_.idLineStarts.size(); }
    // The row of a mark; past the last mark, the entry count.
    std::uint32_t Row(std::size_t mark) const {
        return static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::uint64_t{mark} * LinePairLayout::kRowsPerMark, layout_.entryCount));
    }
    // Where the line of the mark's row begins; past the last mark, where its column ends.
    std::uint64_t IdLine(std::size_t mark) const { return mark < Marks() ? layout_.idLineStarts[mark] : ValueLine(0); }
    std::uint64_t ValueLine(std::size_t mark) const {
        return mark < Marks() ? layout_.valueLineStarts[mark] : layout_.size;
    }
    // Where the texts of the mark's row go among the texts' bytes: each line before it gave
    // its text and no line end.
    std::uint64_t IdText(std::size_t mark) const { return IdLine(mark) - 2 * std::uint64_t{Row(mark)}; }
    std::uint64_t ValueText(std::size_t mark) const {
        return IdText(Marks()) + ValueLine(mark) - ValueLine(0) - 2 * std::uint64_t{Row(mark)};
    }
    std::uint64_t TextBytes() const { return ValueText(Marks()); }

private:
    const LinePairLayout& layout_;
};

// Takes the bytes of one column's run of lines as they are read, and places each line's text
// in the table as the next row's, the texts side by side. Refuses the bytes as soon as they
// are not the run's rows exactly, each ended by CR LF with no other CR, or a text is too long.
class LinePlacer {
public:
    LinePlacer(StringTable& table, int column, std::uint32_t firstRow, std::uint32_t endRow, std::uint64_t at,
               std::uint64_t end)
        : table_(table), column_(column), row_(firstRow), endRow_(endRow), at_(at), lineStart_(at), end_(end) {}

    bool Take(std::string_view bytes) {
        std::size_t taken = 0;
        if (crEnded_) {
            if (bytes.empty() || bytes[0] != '\n') return false;
            crEnded_ = false;
            taken = 1;
        }
        while (taken < bytes.size()) {
            const char* from = bytes.data() + taken;
            const auto* carriageReturn = static_cast<const char*>(std::memchr(from, '\r', bytes.size() - taken));
            const std::size_t piece =
                carriageReturn != nullptr ? static_cast<std::size_t>(carriageReturn - from) : bytes.size() - taken;
            if (piece > end_ - at_) return false;
            table_.WritePlacedBytes(static_cast<std::size_t>(at_), std::string_view(from, piece));
            at_ += piece;
            taken += piece;
            if (carriageReturn == nullptr) return true;
            if (!EndLine()) return false;
            // The LF after the CR may come with the next bytes.
            if (++taken == bytes.size()) {
                crEnded_ = true;
                return true;
            }
            if (bytes[taken++] != '\n') return false;
        }
        return true;
    }

    // After the last bytes: whether they held every row of the run and nothing more.
    bool Finished() const { return !crEnded_ && row_ == endRow_ && at_ == lineStart_ && at_ == end_; }

private:
    bool EndLine() {
        const std::uint64_t length = at_ - lineStart_;
        if (row_ == endRow_ || length > StringTable::kLongestPlacedText) return false;
        table_.PlaceText(row_++, column_, static_cast<std::size_t>(lineStart_), static_cast<std::size_t>(length));
        lineStart_ = at_;
        return true;
    }

    StringTable& table_;
    int column_;
    std::uint32_t row_;
    std::uint32_t endRow_;
    std::uint64_t at_;
    std::uint64_t lineStart_;
    std::uint64_t end_;
    bool crEnded_ = false;
};

// Reads the lines of one column of the rows of marks [firstMark, endMark) into the table;
// false when they are not as the layout says. Takes no memory and throws nothing, so that it
// can run on a thread of its own.
bool PlaceColumn(std::ifstream& in, char* buffer, const LaidOutText& text, std::size_t firstMark, std::size_t endMark,
                 int column, StringTable& table) {
    const bool ids = column == StringTable::kIdColumn;
    const std::uint64_t begin = ids ? text.IdLine(firstMark) : text.ValueLine(firstMark);
    const std::uint64_t end = ids ? text.IdLine(endMark) : text.ValueLine(endMark);
    LinePlacer placer(table, column, text.Row(firstMark), text.Row(endMark),
                      ids ? text.IdText(firstMark) : text.ValueText(firstMark),
                      ids ? text.IdText(endMark) : text.ValueText(endMark));
    in.seekg(static_cast<std::streamoff>(begin));
    // Every CR ends a line; an ID holds no LF but the one after its CR.
    std::uint64_t lineFeeds = 0;
    for (std::uint64_t at = begin; at < end;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kPartBuffer, end - at));
        in.read(buffer, static_cast<std::streamsize>(wanted));
        if (!in || static_cast<std::size_t>(in.gcount()) != wanted) return false;
        const std::string_view bytes(buffer, wanted);
        if (ids) lineFeeds += CountOf(bytes, '\n');
        if (!placer.Take(bytes)) return false;
        at += wanted;
    }
    return placer.Finished() && (!ids || lineFeeds == text.Row(endMark) - text.Row(firstMark));
}

std::uint64_t SizeOf(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? UINT64_MAX : size;
}

}  // namespace

LinePairLayoutNotes::LinePairLayoutNotes(LinePairLayout* layout, std::uint32_t entryCount) : layout_(layout) {
    if (layout_ == nullptr) return;
    *layout_ = LinePairLayout();
    layout_->entryCount = entryCount;
    const std::size_t marks = entryCount == 0 ? 0 : (entryCount - 1) / LinePairLayout::kRowsPerMark + 1;
    layout_->idLineStarts.reserve(marks);
    layout_->valueLineStarts.reserve(marks);
}

Status LinePairLoader::CountFile(const std::filesystem::path& file, const std::string& shownName,
                                 const LinePairReader::CountObserver& counted) {
    shownName_ = shownName;
    try {
        reader_ = LinePairReader();
        const Status opened = reader_.Open(file, LinePairReader::kBlockSize, counted);
        entryCount_ = reader_.EntryCount();
        if (!opened.ok()) return opened;
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(file, error);
        textSize_ = error ? 0 : size;
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return CheckLinePairText(reader_, shownName_);
}

Status LinePairLoader::CountText(std::string bytes, const std::string& shownName) {
    shownName_ = shownName;
    textSize_ = bytes.size();
    reader_ = LinePairReader(std::move(bytes));
    entryCount_ = reader_.EntryCount();
    return CheckLinePairText(reader_, shownName_);
}

Status LinePairLoader::Fill(StringTable& table, const StepObserver& step) {
    const std::uint32_t n = EntryCount();
    try {
        // Filled apart and swapped in whole, so that a failure leaves the caller's rows as they were.
        // The texts are the text's bytes less its line ends, so they never outgrow its size.
        StringTable loaded;
        loaded.Reserve(n, static_cast<std::size_t>(textSize_));
        for (std::uint32_t i = 0; i < n; ++i) {
            loaded.AppendRow(reader_.NextId());
            if (step) step(i);
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            loaded.SetItemText(static_cast<int>(i), StringTable::kValueColumn, reader_.NextValue());
            if (step) step(n + i);
        }
        // A read that failed after the count (the file changed or the disk failed meanwhile).
        if (!reader_.ReadStatus().ok()) return reader_.ReadStatus();
        table.ReplaceRows(std::move(loaded));
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return Status::Ok();
}

std::optional<Status> LinePairLoader::FillLaidOut(const std::filesystem::path& file, const std::string& shownName,
                                                  const LinePairLayout& layout, StringTable& table,
                                                  const StepsObserver& done) {
    if (!LaidOutText::Fits(layout) || SizeOf(file) != layout.size) return std::nullopt;
    shownName_ = shownName;
    reader_ = LinePairReader();
    const LaidOutText text(layout);
    try {
        // Whole marks to a part, each part with its own stream and buffer, all made here: the
        // parts themselves neither allocate nor throw.
        const std::size_t parts = std::min(PartsFor(layout.entryCount), text.Marks());
        std::vector<std::ifstream> streams(parts);
        std::vector<std::unique_ptr<char[]>> buffers;
        for (std::ifstream& in : streams) {
            if (!OpenForReading(file, in).ok()) return std::nullopt;
            buffers.emplace_back(new char[kPartBuffer]);
        }
        StringTable loaded;
        loaded.PrepareForPlacing(layout.entryCount, static_cast<std::size_t>(text.TextBytes()));
        const std::unique_ptr<bool[]> placed(new bool[parts]());
        if (parts > 0)
            InParts(parts, [&](std::size_t part) {
                const std::size_t first = text.Marks() * part / parts;
                const std::size_t end = text.Marks() * (part + 1) / parts;
                placed[part] =
                    PlaceColumn(streams[part], buffers[part].get(), text, first, end, StringTable::kIdColumn, loaded) &&
                    PlaceColumn(streams[part], buffers[part].get(), text, first, end, StringTable::kValueColumn,
                                loaded);
            });
        // A file that changed while it was read is not the one laid out.
        if (!std::all_of(placed.get(), placed.get() + parts, [](bool ok) { return ok; }) || SizeOf(file) != layout.size)
            return std::nullopt;
        entryCount_ = layout.entryCount;
        if (done) done(2 * entryCount_);
        table.ReplaceRows(std::move(loaded));
    } catch (const std::bad_alloc&) {
        return Status::Fail(NotEnoughMemoryMessage("load", shownName_));
    }
    return Status::Ok();
}

Status LoadLinePairs(std::string bytes, const std::string& shownName, StringTable& table, bool* linesLeftOut) {
    LinePairLoader loader;
    if (Status counted = loader.CountText(std::move(bytes), shownName); !counted.ok()) return counted;
    if (Status filled = loader.Fill(table); !filled.ok()) return filled;
    if (linesLeftOut != nullptr) *linesLeftOut = loader.LinesLeftOut();
    return Status::Ok();
}

}  // namespace murvo
