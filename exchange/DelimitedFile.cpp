// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedFile.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include <unicode/ucnv.h>

#include "AsciiCase.h"
#include "BufferedOutput.h"
#include "FileMessages.h"
#include "ReadFile.h"

namespace murvo::exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

// Whether a spreadsheet would run the cell as a formula: =, +, - or @, then not a space.
bool RunsAsFormula(std::string_view cell) {
    return cell.size() >= 2 && std::string_view("=+-@").find(cell[0]) != std::string_view::npos && cell[1] != ' ';
}

// Whether the guard writes the cell after an apostrophe: a formula, or a formula already behind
// apostrophes, so that reading takes exactly one away from every cell it was put before.
bool Guarded(std::string_view cell) {
    return RunsAsFormula(cell.substr(std::min(cell.find_first_not_of('\''), cell.size())));
}

// The cell as it was before the guard: one apostrophe less before a guarded formula.
std::string Unguarded(std::string cell) {
    if (cell.starts_with('\'') && Guarded(std::string_view(cell).substr(1))) cell.erase(0, 1);
    return cell;
}

void AppendRow(BufferedOutput& out, const std::string_view (&cells)[3], const Delimiter& delimiter) {
    const char between[1] = {delimiter.separator};
    for (std::size_t cell = 0; cell < std::size(cells); ++cell) {
        if (cell > 0) out.Append(std::string_view(between, 1));
        std::string guarded;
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
    return field.size() == name.size() && EndsWithIgnoringCase(field, name);
}

Columns ColumnsOf(const std::vector<std::string>& header) {
    Columns columns;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (IsNamed(header[i], "ID")) columns.id = i;
        else if (IsNamed(header[i], "Source")) columns.source = i;
        else if (IsNamed(header[i], "Target")) columns.target = i;
    }
    return columns;
}

std::string FieldOf(const std::vector<std::string>& fields, const std::optional<std::size_t>& column) {
    return column && *column < fields.size() ? fields[*column] : std::string();
}

// The file's bytes as UTF-8, by its byte order mark; `encoding` names what was found.
Status AsUtf8(std::string& bytes, const std::string& inName, std::string& encoding) {
    std::string_view text(bytes);
    const char* from = nullptr;
    if (text.starts_with(kUtf16LittleEndianMark)) from = "UTF-16LE";
    else if (text.starts_with(kUtf16BigEndianMark)) from = "UTF-16BE";
    encoding = from != nullptr ? from : "UTF-8";
    if (from == nullptr) {
        if (text.starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
        return Status::Ok();
    }
    text.remove_prefix(2);
    std::string utf8(text.size() / 2 * 3 + 4, '\0');
    UErrorCode error = U_ZERO_ERROR;
    const int32_t length = ucnv_convert("UTF-8", from, utf8.data(), static_cast<int32_t>(utf8.size()), text.data(),
                                        static_cast<int32_t>(text.size()), &error);
    if (U_FAILURE(error) || text.size() % 2 != 0)
        return CannotRead(inName, "it starts as " + encoding + " text, but not all of it is");
    utf8.resize(static_cast<std::size_t>(length));
    bytes = std::move(utf8);
    return Status::Ok();
}

std::string SeparatorName(char separator) { return separator == '\t' ? "tab" : std::string("\"") + separator + "\""; }

// The separator whose split of the first row names the columns ID and Target: `preferred`, else
// ";", "," or tab. None when no split does.
std::optional<char> SeparatorOf(std::string_view text, char preferred) {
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
    const bool quoted = field.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string_view::npos;
    if (!quoted) {
        out.Append(field);
        return;
    }
    out.Append("\"");
    for (std::size_t at = 0; at < field.size();) {
        const std::size_t quote = std::min(field.find('"', at), field.size());
        out.Append(field.substr(at, quote - at));
        if (quote == field.size()) break;
        out.Append("\"\"");
        at = quote + 1;
    }
    out.Append("\"");
}

Status WriteDelimited(std::ostream& out, const Catalog& catalog, Delimiter delimiter, const std::string& outName,
                      std::vector<std::string>& warnings) {
    std::uint64_t size = 64;
    for (const ExchangeUnit& unit : catalog.units)
        size += unit.id.size() + unit.source.size() + unit.target.size() + 32;
    BufferedOutput buffered(out, size);
    if (delimiter.byteOrderMark) buffered.Append(kByteOrderMark);
    AppendRow(buffered, {"ID", "Source", "Target"}, delimiter);
    std::size_t formulas = 0;
    std::string first;
    for (std::size_t index = 0; index < catalog.units.size(); ++index) {
        const ExchangeUnit& unit = catalog.units[index];
        const std::string marker = OccurrenceMarker(unit.id, unit.occurrence);
        const std::string_view cells[3] = {marker, unit.source, unit.target};
        AppendRow(buffered, cells, delimiter);
        const auto inUnit = static_cast<std::size_t>(std::count_if(std::begin(cells), std::end(cells), RunsAsFormula));
        if (inUnit > 0 && formulas == 0) first = UnitName(unit, index);
        formulas += inUnit;
    }
    if (!buffered.Finish()) return CannotWrite(outName, SystemReason(errno, "write error"));
    if (formulas > 0 && !delimiter.formulaGuard)
        warnings.push_back(std::to_string(formulas) + (formulas == 1 ? " cell starts" : " cells start") +
                           " with =, +, - or @, which a spreadsheet runs as a formula (the first in " + first +
                           "); --formula-guard writes them behind an apostrophe.");
    return Status::Ok();
}

Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, Catalog& catalog) {
    std::string bytes;
    if (Status read = ReadWholeStream(in, inName, bytes); !read.ok()) return read;
    std::string encoding;
    if (Status converted = AsUtf8(bytes, inName, encoding); !converted.ok()) return converted;
    const std::string_view text(bytes);
    if (text.empty()) return CannotRead(inName, "it is empty; its first row names the columns ID, Source and Target");
    const std::optional<char> separator = SeparatorOf(text, delimiter.separator);
    if (!separator) {
        std::vector<std::string> fields;
        std::string error;
        RowReader(text, delimiter.separator).Next(fields, error);
        if (!error.empty()) return CannotRead(inName, error);
        std::string named;
        for (std::size_t i = 0; i < fields.size() && i < 5; ++i) named += (i == 0 ? "\"" : ", \"") + fields[i] + "\"";
        return CannotRead(inName, "its first row, read as " + encoding + " with " + SeparatorName(delimiter.separator) +
                                      " between fields, is " + named +
                                      "; it does not name the columns ID and Target with \";\", \",\" or tab either");
    }
    RowReader rows(text, *separator);
    std::vector<std::string> fields;
    std::string error;
    rows.Next(fields, error);
    const Columns columns = ColumnsOf(fields);
    const auto cell = [&](const std::optional<std::size_t>& column) {
        std::string field = FieldOf(fields, column);
        return delimiter.formulaGuard ? Unguarded(std::move(field)) : field;
    };
    Catalog parsed;
    while (rows.Next(fields, error)) {
        if (fields.size() == 1 && fields[0].empty()) continue;
        ExchangeUnit unit;
        SplitMarker(cell(columns.id), unit.id, unit.occurrence);
        unit.source = cell(columns.source);
        unit.hasSource = columns.source.has_value();
        unit.target = cell(columns.target);
        unit.line = rows.RowLine();
        parsed.units.push_back(std::move(unit));
    }
    if (!error.empty()) return CannotRead(inName, error);
    catalog = std::move(parsed);
    return Status::Ok();
}

}  // namespace murvo::exchange
