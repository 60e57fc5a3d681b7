// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedFile.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include <unicode/ucnv.h>

#include "AsciiCase.h"
#include "BufferedOutput.h"
#include "FileMessages.h"
#include "ReadFile.h"

namespace murvo::exchange {

namespace {

// Writes units as delimited rows and reads them back into a sink. Writing puts out a header row,
// then one row per unit with the ID's occurrence marker in the first cell, quoted where needed and
// guarded against formulas if asked. Reading has a fixed order: StreamRows finds the encoding,
// FirstRow brings in a whole first row, SeparatorOf picks the separator by the column names, and
// Start goes back to that row, so the header must be consumed before the units. Guarded and
// Unguarded have to stay a pair, or texts change on a round trip.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// Whether a spreadsheet would run the cell as a formula: =, +, - or @, then not a space.
bool RunsAsFormula(std::string_view cell) {
    // A lone "-" is too short to count and "- item" has the space, so both stay as they are; "-5"
    // and "=A1" count.
    return cell.size() >= 2 && std::string_view("=+-@").find(cell[0]) != std::string_view::npos && cell[1] != ' ';
}

// Whether the guard writes the cell after an apostrophe: a formula, or a formula already behind
// apostrophes, so that reading takes exactly one away from every cell it was put before.
bool Guarded(std::string_view cell) {
    // For an empty cell or one of apostrophes alone the search gives npos; the min turns that into
    // the cell's size, so substr yields an empty text instead of throwing.
    return RunsAsFormula(cell.substr(std::min(cell.find_first_not_of('\''), cell.size())));
}

// The cell as it was before the guard: one apostrophe less before a guarded formula.
std::string Unguarded(std::string cell) {
    // "'=A1" becomes "=A1" and "''=A1" becomes "'=A1", but "'hello" keeps its apostrophe, because
    // the guard would not have put one before "hello".
    if (cell.starts_with('\'') && Guarded(std::string_view(cell).substr(1))) cell.erase(0, 1);
    return cell;
}

void AppendRow(BufferedOutput& out, const std::string_view (&cells)[3], const Delimiter& delimiter) {
    const char between[1] = {delimiter.separator};
    for (std::size_t cell = 0; cell < std::size(cells); ++cell) {
        if (cell > 0) out.Append(std::string_view(between, 1));
        std::string guarded;
        // The guard goes on before quoting, so the apostrophe lands inside the quotes and is part
        // of the field when the row is parsed again.
        if (delimiter.formulaGuard && Guarded(cells[cell])) {
            guarded = "'" + std::string(cells[cell]);
            AppendDelimitedField(out, guarded, delimiter.separator);
        } else {
            AppendDelimitedField(out, cells[cell], delimiter.separator);
        }
    }
    out.Append("\r\n");
}

struct Columns {
    std::optional<std::size_t> id;
    std::optional<std::size_t> source;
    std::optional<std::size_t> target;
};

bool IsNamed(const std::string& field, std::string_view name) {
    // With equal lengths a match at the end is a match of the whole field, so a column "My Target"
    // is not taken for "Target".
    return field.size() == name.size() && EndsWithIgnoringCase(field, name);
}

Columns ColumnsOf(const std::vector<std::string>& header) {
    Columns columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        // Columns may come in any order and unknown ones are passed over; when a name is repeated,
        // the last column with it wins.
        if (IsNamed(header[i], "ID")) columns.id = i;
        else if (IsNamed(header[i], "Source")) columns.source = i;
        else if (IsNamed(header[i], "Target")) columns.target = i;
    }
    return columns;
}

std::string FieldOf(const std::vector<std::string>& fields, const std::optional<std::size_t>& column) {
    // A row shorter than the header is no error: its missing cells read as empty, as do those of a
    // column the file lacks.
    return column && *column < fields.size() ? fields[*column] : std::string();
}

// A UTF-16 file's bytes (after its byte order mark) as UTF-8.
Status Utf16AsUtf8(std::string& bytes, const char* from, const std::string& inName) {
    const std::string_view text = std::string_view(bytes).substr(2);
    // One UTF-16 unit needs at most 3 bytes in UTF-8, and a surrogate pair, two units, needs 4. So
    // 10 bytes of text are 5 units and get 15 + 4 bytes. The result needs a buffer of its own
    // because `text` still points into `bytes`.
    std::string utf8(text.size() / 2 * 3 + 4, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = ucnv_convert("UTF-8", from, utf8.data(), static_cast<int32_t>(utf8.size()), text.data(),
                                        static_cast<int32_t>(text.size()), &error);
    if (U_FAILURE(error) || text.size() % 2 != 0)
        return CannotRead(inName, "it starts as " + std::string(from) + " text, but not all of it is");
    utf8.resize(static_cast<std::size_t>(length));
    bytes = std::move(utf8);
    return Status::Ok();
}

// The rows of a delimited file, its UTF-8 text read a block at a time: a row that reaches the
// end of what is in is read again once more is. A UTF-16 file is read and converted whole.
class StreamRows {
public:
    // Both arguments are kept by reference and must outlive this object. Open comes first, then
    // FirstRow, then Start; Next and RowLine need the reader that Start makes.
    StreamRows(std::istream& in, const std::string& inName) : in_(in), inName_(inName) {}

    // Reads the first block, finds the encoding (named in `encoding`) and takes away the byte
    // order mark.
    Status Open(std::string& encoding) {
        if (Status read = ReadMore(); !read.ok()) return read;
        const std::string_view start(text_);
        const char* from = start.starts_with(kUtf16LittleEndianMark) ? "UTF-16LE"
                           : start.starts_with(kUtf16BigEndianMark)  ? "UTF-16BE"
                                                                     : nullptr;
        encoding = from != nullptr ? from : "UTF-8";
        if (from == nullptr) {
            if (start.starts_with(kByteOrderMark)) text_.erase(0, kByteOrderMark.size());
            return Status::Ok();
        }
        // The conversion takes the whole text in one call, so everything is read first. After it
        // `ended_` is true, and Next never has to add raw UTF-16 bytes to converted text.
        while (!ended_)
            if (Status read = ReadMore(); !read.ok()) return read;
        return Utf16AsUtf8(text_, from, inName_);
    }

    // The text read so far, which holds at least the first row whole (or the whole file).
    Status FirstRow(char separator, std::string_view& text) {
        while (!ended_) {
            RowReader rows(text_, separator);
            std::vector<std::string> fields;
            std::string error;
            rows.Next(fields, error);
            // An error here may only mean that the block ended inside a quoted field, so it counts
            // only once the whole file is in. The caller parses the row again and reports it then.
            if (!rows.ReachedEnd() && error.empty()) break;
            if (Status read = ReadMore(); !read.ok()) return read;
        }
        // This is a view into `text_`, good only until the next read changes that string.
        text = text_;
        return Status::Ok();
    }

    void Start(char separator) { rows_.emplace(text_, separator); }

    // The next row, as RowReader::Next; `status` tells of a failed read.
    bool Next(std::vector<std::string>& fields, std::string& error, Status& status) {
        while (true) {
            const RowReader::Position before = rows_->Where();
            const bool read = rows_->Next(fields, error);
            // A row that touches the end of the block may go on in the next one, and an error may
            // come from the cut, so neither is handed out until the file has ended.
            if (ended_ || (!rows_->ReachedEnd() && error.empty())) return read;
            error.clear();
            // Drops the rows already given and keeps the unfinished one, which now starts at 0.
            // The reader has to be resumed on the changed text, with the old line numbers, so that
            // messages still count from the top of the file.
            text_.erase(0, before.at);
            if (status = ReadMore(); !status.ok()) return false;
            rows_->Resume(text_, {0, before.line, before.rowLine});
        }
    }
    std::size_t RowLine() const { return rows_->RowLine(); }

private:
    // Appends the next block, as large as what is held, so that a long row costs linear time.
    Status ReadMore() {
        constexpr std::size_t kBlock = std::size_t{1} << 20;
        const std::size_t held = text_.size();
        const std::size_t wanted = std::max(kBlock, held);
        text_.resize(held + wanted);
        in_.read(text_.data() + held, static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(in_.gcount());
        text_.resize(held + got);
        if (in_.bad()) return ReadFailed(inName_);
        // A short read marks the end. A file of exactly 1,048,576 bytes fills the first block, so
        // its end shows only at the next read, which gets 0 bytes.
        ended_ = got < wanted;
        return Status::Ok();
    }

    std::istream& in_;
    const std::string& inName_;
    std::string text_;
    bool ended_ = false;
    std::optional<RowReader> rows_;
};

std::string SeparatorName(char separator) { return separator == '\t' ? "tab" : std::string("\"") + separator + "\""; }

// The separator whose split of the first row names the columns ID and Target: `preferred`, else
// ";", "," or tab. None when no split does.
std::optional<char> SeparatorOf(std::string_view text, char preferred) {
    // With `preferred` "," a first row ID;Source;Target is one field that names no column; ";"
    // then splits it in three and is chosen. Source is not required.
    for (const char separator : {preferred, ';', ',', '\t'}) {
        RowReader rows(text, separator);
        std::vector<std::string> fields;
        std::string error;
        if (!rows.Next(fields, error)) return std::nullopt;
        const Columns columns = ColumnsOf(fields);
        if (columns.id && columns.target) return separator;
    }
    return std::nullopt;
}

}  // namespace

void AppendDelimitedField(BufferedOutput& out, std::string_view field, char separator) {
    // A marker such as "MENU\n#2" holds a line feed, so repeated IDs are written in quotes;
    // without them the row would break in two.
    const bool quoted = field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos;
    if (!quoted) {
        out.Append(field);
        return;
    }
    out.Append("\"");
    for (std::size_t at = 0; at < field.size();) {
        // Copies up to the next quote and doubles it: say "hi" is written as "say ""hi""".
        const std::size_t quote = std::min(field.find('"', at), field.size());
        out.Append(field.substr(at, quote - at));
        if (quote == field.size()) break;
        out.Append("\"\"");
        at = quote + 1;
    }
    out.Append("\"");
}

Status WriteDelimited(std::ostream& out, UnitSource& units, Delimiter delimiter, const std::string& outName,
                      std::vector<std::string>& warnings) {
    BufferedOutput buffered(out, std::numeric_limits<std::uint64_t>::max());
    if (delimiter.byteOrderMark) buffered.Append(kByteOrderMark);
    AppendRow(buffered, {"ID", "Source", "Target"}, delimiter);
    std::size_t formulas = 0;
    std::string first;
    std::string marker;
    std::size_t index = 0;
    for (std::span<const ExchangeUnit> batch = units.Next(kUnitBatch); !batch.empty(); batch = units.Next(kUnitBatch)) {
        for (const ExchangeUnit& unit : batch) {
            marker = OccurrenceMarker(unit.id, unit.occurrence);
            // The first cell only views `marker`, which must therefore stay unchanged until the
            // row is written and its formulas are counted.
            const std::string_view cells[3] = {marker, unit.source, unit.target};
            AppendRow(buffered, cells, delimiter);
            const auto inUnit =
                static_cast<std::size_t>(std::count_if(std::begin(cells), std::end(cells), RunsAsFormula));
            // The name is built now, as the batch may be gone when the warning is written; `index`
            // runs on across batches.
            if (inUnit > 0 && formulas == 0) first = UnitName(unit, index);
            formulas += inUnit;
            ++index;
        }
    }
    if (!buffered.Finish()) return CannotWrite(outName, SystemReason(errno, "write error"));
    if (formulas > 0 && !delimiter.formulaGuard)
        warnings.push_back(std::to_string(formulas) + (formulas == 1 ? " cell starts" : " cells start") +
                           " with =, +, - or @, which a spreadsheet runs as a formula (the first in " + first +
                           "); --formula-guard writes them behind an apostrophe.");
    return Status::Ok();
}

Status WriteDelimited(std::ostream& out, const Catalog& catalog, Delimiter delimiter, const std::string& outName,
                      std::vector<std::string>& warnings) {
    HeldUnits units(catalog);
    return WriteDelimited(out, units, delimiter, outName, warnings);
}

Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, UnitSink& units) {
    StreamRows stream(in, inName);
    std::string encoding;
    if (Status opened = stream.Open(encoding); !opened.ok()) return opened;
    std::string_view text;
    if (Status read = stream.FirstRow(delimiter.separator, text); !read.ok()) return read;
    if (text.empty()) return CannotRead(inName, "it is empty; its first row names the columns ID, Source and Target");
    const std::optional<char> separator = SeparatorOf(text, delimiter.separator);
    if (!separator) {
        std::vector<std::string> fields;
        std::string error;
        // Parses the first row once more with the separator asked for, to tell a malformed row
        // from one that lacks the column names.
        RowReader(text, delimiter.separator).Next(fields, error);
        if (!error.empty()) return CannotRead(inName, error);
        std::string named;
        for (std::size_t i = 0; i < fields.size() && i < 5; ++i) named += (i == 0 ? "\"" : ", \"") + fields[i] + "\"";
        return CannotRead(inName, "its first row, read as " + encoding + " with " + SeparatorName(delimiter.separator) +
                                      " between fields, is " + named +
                                      "; it does not name the columns ID and Target with \";\", \",\" or tab either");
    }
    stream.Start(*separator);
    std::vector<std::string> fields;
    std::string error;
    Status status;
    // Start went back to the beginning, so this takes the header row; without it the column names
    // would arrive as a unit.
    stream.Next(fields, error, status);
    const Columns columns = ColumnsOf(fields);
    const auto cell = [&](const std::optional<std::size_t>& column) {
        std::string field = FieldOf(fields, column);
        return delimiter.formulaGuard ? Unguarded(std::move(field)) : field;
    };
    while (stream.Next(fields, error, status)) {
        // ID and Target are two different columns, so a single empty field can only be a blank
        // line, not an entry.
        if (fields.size() == 1 && fields[0].empty()) continue;
        ExchangeUnit unit;
        // The guard comes off before the marker is split, the reverse of writing, where it was put
        // before the whole marker.
        SplitMarker(cell(columns.id), unit.id, unit.occurrence);
        unit.source = cell(columns.source);
        // Lets the receiver tell a file without a Source column from one whose source cell is
        // empty.
        unit.hasSource = columns.source.has_value();
        unit.target = cell(columns.target);
        unit.line = stream.RowLine();
        if (Status taken = units.Take(std::move(unit)); !taken.ok()) return taken;
    }
    // Next gives false for the end, a failed read and a malformed row alike; `status` and `error`
    // tell them apart. Units before the failure have already gone to the sink.
    if (!status.ok()) return status;
    if (!error.empty()) return CannotRead(inName, error);
    return Status::Ok();
}

Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, Catalog& catalog) {
    return ReadIntoCatalog(catalog, [&](UnitSink& units) { return ReadDelimited(in, delimiter, inName, units); });
}

}  // namespace murvo::exchange
