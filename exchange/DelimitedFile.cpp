// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedFile.h"

#include <algorithm>
#include <iterator>
#include <optional>

#include "AsciiCase.h"
#include "BufferedOutput.h"
#include "FileMessages.h"
#include "ReadFile.h"

namespace murvo::exchange {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendRow(BufferedOutput& out, std::string_view id, std::string_view source, std::string_view target,
               char separator) {
    const char between[1] = {separator};
    AppendDelimitedField(out, id, separator);
    out.Append(std::string_view(between, 1));
    AppendDelimitedField(out, source, separator);
    out.Append(std::string_view(between, 1));
    AppendDelimitedField(out, target, separator);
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

Status WriteDelimited(std::ostream& out, const Catalog& catalog, Delimiter delimiter, const std::string& outName) {
    std::uint64_t size = 64;
    for (const ExchangeUnit& unit : catalog.units)
        size += unit.id.size() + unit.source.size() + unit.target.size() + 32;
    BufferedOutput buffered(out, size);
    if (delimiter.byteOrderMark) buffered.Append(kByteOrderMark);
    AppendRow(buffered, "ID", "Source", "Target", delimiter.separator);
    for (const ExchangeUnit& unit : catalog.units)
        AppendRow(buffered, OccurrenceMarker(unit.id, unit.occurrence), unit.source, unit.target, delimiter.separator);
    if (!buffered.Finish()) return CannotWrite(outName, SystemReason(errno, "write error"));
    return Status::Ok();
}

Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, Catalog& catalog) {
    std::string bytes;
    if (Status read = ReadWholeStream(in, inName, bytes); !read.ok()) return read;
    std::string_view text(bytes);
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    RowReader rows(text, delimiter.separator);
    std::vector<std::string> fields;
    std::string error;
    if (!rows.Next(fields, error)) {
        if (!error.empty()) return CannotRead(inName, error);
        return CannotRead(inName, "it is empty; its first row names the columns ID, Source and Target");
    }
    const Columns columns = ColumnsOf(fields);
    if (!columns.id || !columns.target)
        return CannotRead(inName, "its first row does not name the columns ID and Target");
    Catalog parsed;
    while (rows.Next(fields, error)) {
        if (fields.size() == 1 && fields[0].empty()) continue;
        ExchangeUnit unit;
        SplitMarker(FieldOf(fields, columns.id), unit.id, unit.occurrence);
        unit.source = FieldOf(fields, columns.source);
        unit.hasSource = columns.source.has_value();
        unit.target = FieldOf(fields, columns.target);
        unit.line = rows.RowLine();
        parsed.units.push_back(std::move(unit));
    }
    if (!error.empty()) return CannotRead(inName, error);
    catalog = std::move(parsed);
    return Status::Ok();
}

}  // namespace murvo::exchange
