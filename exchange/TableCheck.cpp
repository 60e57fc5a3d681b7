#include "TableCheck.h"

#include <array>
#include <cstdio>
#include <unordered_map>

#include "Markup.h"
#include "RowsById.h"

namespace murvo::exchange {

namespace {

// The control codes of one text: how many of each colour, of ^ and of line feeds, and what
// reads wrong in it.
struct CodeCounts {
    std::array<std::size_t, 10> colours{};
    std::size_t carets = 0;
    std::size_t lineFeeds = 0;
    std::size_t strayTildes = 0;
    bool tagText = false;
};

CodeCounts CountCodes(std::string_view text) {
    CodeCounts counts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        switch (text[i]) {
        case '^': ++counts.carets; break;
        case '\n': ++counts.lineFeeds; break;
        case '~':
            if (i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
                ++counts.colours[static_cast<std::size_t>(text[i + 1] - '0')];
                ++i;
            } else {
                ++counts.strayTildes;
            }
            break;
        case '<': counts.tagText = counts.tagText || TagsToCodes(text.substr(i, 16)) != text.substr(i, 16); break;
        default: break;
        }
    }
    return counts;
}

std::string ColourList(const CodeCounts& counts) {
    std::string list;
    for (std::size_t colour = 1; colour < counts.colours.size(); ++colour)
        for (std::size_t n = 0; n < counts.colours[colour]; ++n)
            list += (list.empty() ? "~" : " ~") + std::to_string(colour);
    return list.empty() ? "none" : list;
}

std::string Times(double ratio) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", ratio);
    return text;
}

class Checker {
public:
    Checker(const CheckOptions& options, CheckResult& result) : options_(options), result_(result) {}

    void Add(Severity severity, std::string_view id, int row, std::string text) {
        result_.problems.push_back({severity, std::string(id), row, std::move(text)});
        ++(severity == Severity::kError ? result_.errors : result_.warnings);
    }

    void Compare(std::string_view id, std::string_view source, std::string_view translation, int row) {
        if (translation.empty()) {
            if (!source.empty()) Add(Severity::kError, id, row, "empty translation of a non-empty source");
            return;
        }
        const CodeCounts from = CountCodes(source);
        const CodeCounts to = CountCodes(translation);
        if (from.colours != to.colours)
            Add(Severity::kError, id, row,
                "colour codes differ: " + ColourList(from) + " in the source, " + ColourList(to) +
                    " in the translation");
        if (from.carets != to.carets)
            Add(Severity::kError, id, row,
                "^ count differs: " + std::to_string(from.carets) + " in the source, " + std::to_string(to.carets) +
                    " in the translation");
        if (from.lineFeeds != to.lineFeeds)
            Add(Severity::kError, id, row,
                "line feed count differs: " + std::to_string(from.lineFeeds) + " in the source, " +
                    std::to_string(to.lineFeeds) + " in the translation");
        if (to.tagText) Add(Severity::kError, id, row, "tag text left unconverted in the translation");
        if (to.strayTildes != 0) Add(Severity::kError, id, row, "~ not followed by a colour digit 1-9");
        if (options_.maxGrowth && !source.empty()) {
            const double growth = static_cast<double>(translation.size()) / static_cast<double>(source.size());
            if (growth > *options_.maxGrowth)
                Add(Severity::kWarning, id, row,
                    "translation " + Times(growth) + " times as long as its source (limit " +
                        Times(*options_.maxGrowth) + ")");
        }
    }

private:
    const CheckOptions& options_;
    CheckResult& result_;
};

bool SameIds(const StringTable& a, const StringTable& b) {
    if (a.GetItemCount() != b.GetItemCount()) return false;
    for (int row = 0; row < a.GetItemCount(); ++row)
        if (a.PeekItemText(row, StringTable::kIdColumn) != b.PeekItemText(row, StringTable::kIdColumn)) return false;
    return true;
}

// One warning per repeated ID; `rowsAreTranslations` when the table's rows are the translation's.
void WarnOfRepeats(const StringTable& table, const RowsById& rows, const char* where, bool rowsAreTranslations,
                   Checker& checker) {
    for (int row = 0; row < table.GetItemCount(); ++row) {
        const std::string_view id = table.PeekItemText(row, StringTable::kIdColumn);
        if (rows.OccurrenceOf(row) != 1) continue;
        checker.Add(Severity::kWarning, id, rowsAreTranslations ? row : -1,
                    "duplicate ID: " + std::to_string(rows.CountOf(id)) + " entries in the " + where);
    }
}

}  // namespace

CheckResult CheckTranslation(const StringTable& source, const StringTable& translation, const CheckOptions& options) {
    CheckResult result;
    Checker checker(options, result);
    const RowsById sourceRows(source);
    const bool sameIds = SameIds(source, translation);
    std::optional<RowsById> ownRows;
    if (!sameIds) ownRows.emplace(translation);
    const RowsById& translationRows = sameIds ? sourceRows : *ownRows;
    std::vector<bool> paired(static_cast<std::size_t>(translation.GetItemCount()), sameIds);
    for (int row = 0; row < source.GetItemCount(); ++row) {
        const std::string_view id = source.PeekItemText(row, StringTable::kIdColumn);
        const int match = sameIds ? row : translationRows.Find(id, sourceRows.OccurrenceOf(row));
        if (match < 0) {
            checker.Add(Severity::kError, id, -1, "missing from the translation");
            continue;
        }
        paired[static_cast<std::size_t>(match)] = true;
        checker.Compare(id, source.PeekItemText(row, StringTable::kValueColumn),
                        translation.PeekItemText(match, StringTable::kValueColumn), match);
    }
    for (std::size_t row = 0; row < paired.size(); ++row)
        if (!paired[row])
            checker.Add(Severity::kWarning, translation.PeekItemText(static_cast<int>(row), StringTable::kIdColumn),
                        static_cast<int>(row), "not in the source");
    WarnOfRepeats(source, sourceRows, "source", sameIds, checker);
    if (!sameIds) WarnOfRepeats(translation, translationRows, "translation", true, checker);
    return result;
}

}  // namespace murvo::exchange
