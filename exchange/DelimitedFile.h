// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Catalogs as CSV (comma) or TSV (tab) files after RFC 4180: a header row "ID,Source,Target",
// then one row per unit; a field holding the delimiter, a quote or a line break is quoted, its
// quotes doubled; rows end with CR LF.
#include <algorithm>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "BufferedOutput.h"
#include "Catalog.h"
#include "Status.h"

namespace murvo::exchange {

struct Delimiter {
    char separator = ',';
    // A UTF-8 byte order mark first, so that spreadsheet programs take the file as UTF-8.
    bool byteOrderMark = true;
    // Writes a cell that a spreadsheet would run as a formula after an apostrophe, which
    // spreadsheets take for "text", and takes that apostrophe away again on reading.
    bool formulaGuard = false;
};
inline constexpr Delimiter kCsv{',', true};
inline constexpr Delimiter kTsv{'\t', false};

// Splits a delimited text into rows of fields, as RFC 4180 reads them.
class RowReader {
public:
    RowReader(std::string_view text, char separator) : text_(text), separator_(separator) {}

    // The next row's fields, or false at the end; `error` tells of a quote left open.
    bool Next(std::vector<std::string>& fields, std::string& error) {
        fields.clear();
        if (at_ >= text_.size()) return false;
        ++line_;
        rowLine_ = line_;
        std::string field;
        while (true) {
            if (at_ < text_.size() && text_[at_] == '"' && field.empty()) {
                if (!ReadQuoted(field)) {
                    error = "line " + std::to_string(rowLine_) + ": a quoted field is not closed";
                    return false;
                }
            }
            const std::size_t end = std::min(text_.find_first_of(Ends(), at_), text_.size());
            field.append(text_.substr(at_, end - at_));
            at_ = end;
            fields.push_back(std::move(field));
            field.clear();
            if (at_ == text_.size()) return true;
            const char ended = text_[at_++];
            if (ended == separator_) continue;
            if (ended == '\r' && at_ < text_.size() && text_[at_] == '\n') ++at_;
            return true;
        }
    }
    std::size_t RowLine() const { return rowLine_; }

    // Where the reader stands, for reading a row again once more of its text is in.
    struct Position {
        std::size_t at = 0;
        std::size_t line = 0;
        std::size_t rowLine = 0;
    };
    Position Where() const { return {at_, line_, rowLine_}; }
    // Goes on in `text` from `position`, which counts from its start.
    void Resume(std::string_view text, Position position) {
        text_ = text;
        at_ = position.at;
        line_ = position.line;
        rowLine_ = position.rowLine;
    }
    // Whether the last row read may go on past the text: it reached the text's end.
    bool ReachedEnd() const { return at_ >= text_.size(); }

private:
    std::string Ends() const { return std::string{separator_, '\r', '\n'}; }

    // From the opening quote to the closing one; the text after it runs on to the next end.
    bool ReadQuoted(std::string& field) {
        ++at_;
        while (true) {
            const std::size_t quote = text_.find('"', at_);
            if (quote == std::string_view::npos) return false;
            const std::string_view part = text_.substr(at_, quote - at_);
            line_ += static_cast<std::size_t>(std::count(part.begin(), part.end(), '\n'));
            field.append(part);
            at_ = quote + 1;
            if (at_ < text_.size() && text_[at_] == '"') {
                field.push_back('"');
                ++at_;
                continue;
            }
            return true;
        }
    }

    std::string_view text_;
    char separator_;
    std::size_t at_ = 0;
    std::size_t line_ = 0;
    std::size_t rowLine_ = 0;
};

// Appends `field`, quoted when it holds the separator, a quote or a line break.
void AppendDelimitedField(BufferedOutput& out, std::string_view field, char separator);

// Without formulaGuard, `warnings` is told once how many cells a spreadsheet would run as a
// formula: those starting with =, +, - or @ and something other than a space.
Status WriteDelimited(std::ostream& out, UnitSource& units, Delimiter delimiter, const std::string& outName,
                      std::vector<std::string>& warnings);
Status WriteDelimited(std::ostream& out, const Catalog& catalog, Delimiter delimiter, const std::string& outName,
                      std::vector<std::string>& warnings);

// Takes the columns by the names in the first row (ID, Source, Target, in any order and case;
// Source may be missing). The encoding comes from the byte order mark (UTF-8 without one, or
// UTF-16 as spreadsheets save "Unicode text"), and the separator from the first row: the
// delimiter's own, or else ";" (as spreadsheets in most of Europe save CSV), "," or tab,
// whichever names the columns. Rows may end with LF alone, and a row with no fields is skipped.
// A quoted field left open is refused, naming its line. A UTF-8 file is read a block at a time.
Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, UnitSink& units);
Status ReadDelimited(std::istream& in, Delimiter delimiter, const std::string& inName, Catalog& catalog);

}  // namespace murvo::exchange
