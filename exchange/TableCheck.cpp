// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>

#include "Markup.h"
#include "Parts.h"
#include "QualityChecks.h"
#include "RowsById.h"
#include "Spelling.h"

namespace murvo::exchange {

namespace {

// The control codes of one text: how many of each colour, of ^ and of line feeds, and what
// reads wrong in it.
struct CodeCounts {
    // Indexed by the digit itself, so slots 1 to 9 are in use and slot 0 stays zero: CountCodes
    // accepts only '1' to '9'. Comparing two of these arrays compares how often each colour
    // occurs, not the order.
    std::array<std::size_t, 10> colours{};
    std::size_t carets = 0;
    std::size_t lineFeeds = 0;
    std::size_t strayTildes = 0;
    bool tagText = false;
};

// Where `byte` next occurs in `text` from `from` on, or npos.
std::size_t Next(std::string_view text, char byte, std::size_t from) {
    // CountCodes asks again from at + 1, which equals the size when the last byte was a ~; the
    // check also keeps the subtraction below from wrapping.
    if (from >= text.size()) return std::string_view::npos;
    const void* found = std::memchr(text.data() + from, byte, text.size() - from);
    return found == nullptr ? std::string_view::npos
                            : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// A pass per kind of code, each over few bytes or none: faster than one pass that asks of
// every byte what it is.
CodeCounts CountCodes(std::string_view text) {
    CodeCounts counts;
    counts.carets = static_cast<std::size_t>(std::count(text.begin(), text.end(), '^'));
    counts.lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // A colour digit is stepped over with its tilde, but the byte after a stray tilde is looked at
    // afresh. In "~1a~~2" the first ~ counts colour 1, the second is stray because a ~ follows it,
    // and the third counts colour 2.
    for (std::size_t at = Next(text, '~', 0); at != std::string_view::npos; at = Next(text, '~', at + 1)) {
        if (at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9')
            ++counts.colours[static_cast<std::size_t>(text[++at] - '0')];
        else ++counts.strayTildes;
    }
    counts.tagText = HoldsTagText(text);
    return counts;
}

std::string ColourList(const CodeCounts& counts) {
    std::string list;
    // Lists the codes by digit, not in the order of the text: two of colour 1 and one of colour 3
    // give "~1 ~1 ~3".
    for (std::size_t colour = 1; colour < counts.colours.size(); ++colour)
        for (std::size_t n = 0; n < counts.colours[colour]; ++n)
            list += (list.empty() ? "~" : " ~") + std::to_string(colour);
    return list.empty() ? "none" : list;
}

std::string Times(double ratio) {
    // Two significant digits at most, so 2.345 reads "2.3" and 12.6 reads "13". This is for the
    // message only; Compare holds the unrounded ratio against the limit.
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", ratio);
    return text;
}

// Runs the checks of one pair at a time and gathers what they find in a result that the caller
// owns. It keeps references to the options and the result, so both must outlive it. Its scratch
// lists and the counters are changed without a lock, so each thread needs a Checker and a result
// of its own, as in CheckPairs.
class Checker {
public:
    Checker(const CheckOptions& options, CheckResult& result) : options_(options), result_(result) {}

    // Each problem a Checker reports passes through here, which keeps the two counters in step
    // with the list. The ID is copied, since `id` may point into a table.
    void Add(Severity severity, ProblemKind kind, std::string_view id, int row, std::string text) {
        result_.problems.push_back({severity, std::string(id), row, std::move(text), kind});
        ++(severity == Severity::kError ? result_.errors : result_.warnings);
    }

    void Compare(std::string_view id, std::string_view source, std::string_view translation, int row) {
        // An empty translation ends the check here: every code of the source would otherwise be
        // reported as a difference too. When both texts are empty there is no problem at all.
        if (translation.empty()) {
            if (!source.empty())
                Add(Severity::kError, ProblemKind::kEmptyTranslation, id, row,
                    "empty translation of a non-empty source");
            return;
        }
        const CodeCounts from = CountCodes(source);
        const CodeCounts to = CountCodes(translation);
        // Only the number of each colour matters, so a translation may reorder them: "~1a~2b"
        // against "~2b~1a" passes, while "~1a~1b" against "~1a~2b" does not.
        if (from.colours != to.colours)
            Add(Severity::kError, ProblemKind::kColourCodes, id, row,
                "colour codes differ: " + ColourList(from) + " in the source, " + ColourList(to) +
                    " in the translation");
        if (from.carets != to.carets)
            Add(Severity::kError, ProblemKind::kCarets, id, row,
                "^ count differs: " + std::to_string(from.carets) + " in the source, " + std::to_string(to.carets) +
                    " in the translation");
        if (from.lineFeeds != to.lineFeeds)
            Add(Severity::kError, ProblemKind::kLineFeeds, id, row,
                "line feed count differs: " + std::to_string(from.lineFeeds) + " in the source, " +
                    std::to_string(to.lineFeeds) + " in the translation");
        // From here on, tag text and stray tildes are looked for in the translation alone; the
        // same in the source is not reported.
        if (to.tagText)
            Add(Severity::kError, ProblemKind::kTagText, id, row, "tag text left unconverted in the translation");
        if (const std::string_view nearMiss = FirstTagNearMiss(translation); !nearMiss.empty())
            Add(Severity::kWarning, ProblemKind::kTagNearMiss, id, row,
                "tag text that is not a tag: " + std::string(nearMiss));
        // One error for the entry, however many stray tildes it holds.
        if (to.strayTildes != 0)
            Add(Severity::kError, ProblemKind::kStrayTilde, id, row, "~ not followed by a colour digit 1-9");
        // Lengths are in bytes, not characters, and an empty source is passed over because the
        // ratio would divide by zero. The limit itself is allowed: 30 bytes against 10 pass a
        // limit of 3, and 31 do not.
        if (options_.maxGrowth && !source.empty()) {
            const double growth = static_cast<double>(translation.size()) / static_cast<double>(source.size());
            if (growth > *options_.maxGrowth)
                Add(Severity::kWarning, ProblemKind::kGrowth, id, row,
                    "translation " + Times(growth) + " times as long as its source (limit " +
                        Times(*options_.maxGrowth) + ")");
        }
        if (options_.quality != nullptr) {
            // Emptied for each pair, so that findings of the row before cannot be reported under
            // this ID; clearing keeps the memory for the next row.
            findings_.clear();
            options_.quality->Check(source, translation, findings_);
            for (QualityFinding& finding : findings_)
                Add(Severity::kWarning, ProblemKind::kQuality, id, row,
                    std::string(QualityCheckName(finding.check)) + ": " + finding.text);
        }
        if (options_.spelling != nullptr) CheckSpelling(id, translation, row);
        // An entry that still equals its source counts as untranslated, so it is not asked for the
        // glossary's terms.
        if (options_.glossary != nullptr && IsTranslated(translation, source)) {
            glossaryProblems_.clear();
            options_.glossary->Check(source, translation, glossaryProblems_);
            for (std::string& problem : glossaryProblems_)
                Add(Severity::kWarning, ProblemKind::kGlossary, id, row, std::move(problem));
        }
    }

private:
    // Gathers all the misspelt words of an entry into one warning instead of one for each word.
    // The spans are byte offsets into `translation`, so they must be cut from that same text.
    void CheckSpelling(std::string_view id, std::string_view translation, int row) {
        const std::vector<WordSpan> wrong = options_.spelling->Misspelt(translation);
        if (wrong.empty()) return;
        std::string words;
        for (const WordSpan& word : wrong)
            words += (words.empty() ? "" : ", ") + options_.spelling->Shown(translation.substr(word.begin, word.size));
        Add(Severity::kWarning, ProblemKind::kSpelling, id, row,
            "spelling: " + std::to_string(wrong.size()) + (wrong.size() == 1 ? " word: " : " words: ") + words);
    }

    const CheckOptions& options_;
    CheckResult& result_;
    std::vector<QualityFinding> findings_;
    std::vector<std::string> glossaryProblems_;
};

// One warning per repeated ID of `table`, as RepeatedIds found them; `rowsAreTranslations`
// when the table's rows are the translation's.
void WarnOfRepeats(TableTexts table, const std::vector<RepeatedId>& repeats, const char* where,
                   bool rowsAreTranslations, Checker& checker) {
    // A problem's row is always a row of the translation. A source row is therefore passed on only
    // when both tables have the same IDs in the same order and the number fits both; otherwise it
    // is -1.
    for (const RepeatedId& repeated : repeats)
        checker.Add(Severity::kWarning, ProblemKind::kDuplicateId,
                    table.PeekItemText(repeated.row, StringTable::kIdColumn), rowsAreTranslations ? repeated.row : -1,
                    "duplicate ID: " + std::to_string(repeated.count) + " entries in the " + where);
}

}  // namespace

const char* ProblemKindName(ProblemKind kind) {
    // There is no default case, so compilers that warn of unhandled enumerators can point out a
    // new kind that lacks a name. The empty string after the switch answers a value outside the
    // enumeration.
    switch (kind) {
    case ProblemKind::kMissing: return "missing from the translation";
    case ProblemKind::kNotInSource: return "not in the source";
    case ProblemKind::kDuplicateId: return "duplicate ID";
    case ProblemKind::kEmptyTranslation: return "empty translation of a non-empty source";
    case ProblemKind::kColourCodes: return "colour codes differ";
    case ProblemKind::kCarets: return "^ count differs";
    case ProblemKind::kLineFeeds: return "line feed count differs";
    case ProblemKind::kTagText: return "tag text left unconverted";
    case ProblemKind::kTagNearMiss: return "tag text that is not a tag";
    case ProblemKind::kStrayTilde: return "~ not followed by a colour digit 1-9";
    case ProblemKind::kGrowth: return "translation grown past the limit";
    case ProblemKind::kQuality: return "usual checks";
    case ProblemKind::kSpelling: return "spelling";
    case ProblemKind::kLengthLimit: return "over a length limit";
    case ProblemKind::kGlossary: return "glossary term left out";
    case ProblemKind::kConsistency: return "inconsistent translation";
    }
    return "";
}

bool IsTranslated(std::string_view value, std::string_view referenceValue) {
    return !value.empty() && value != referenceValue;
}

std::string OtherTranslationProblem(const std::string& others) {
    return "consistency: the same source is translated otherwise in " + others;
}

std::string SharedTranslationProblem(const std::string& others) {
    return "consistency: the same translation stands for another source in " + others;
}

std::vector<CheckProblem> CheckEntry(std::string_view id, std::string_view source, std::string_view translation,
                                     int row, const CheckOptions& options) {
    // Only the problems are handed back; the counters are dropped. The move is spelled out because
    // a member of a local is not moved from by itself on return.
    CheckResult result;
    Checker(options, result).Compare(id, source, translation, row);
    return std::move(result.problems);
}

namespace {

// For each row of `source`, its translation's row, or -1; `paired` receives which of the
// translation's rows have a source.
std::vector<int> SourcePairs(TableTexts source, const RowsById* sourceRows, TableTexts translation,
                             std::vector<char>& paired) {
    // Holds the index only when the caller brought none. It is declared outside the `if` so that
    // the pointer to it stays valid through MatchRows, and is emptied right after to free its
    // memory before `matches` is allocated.
    std::optional<RowsById> made;
    if (sourceRows == nullptr) sourceRows = &made.emplace(source);
    const std::vector<int> sources = sourceRows->MatchRows(translation);
    made.reset();
    std::vector<int> matches(static_cast<std::size_t>(source.GetItemCount()), -1);
    // Turns the matches round, from translation to source into source to translation. With three
    // source rows and `sources` {1, -1, 0}, `matches` becomes {2, 0, -1} and `paired` {1, 0, 1}:
    // source row 2 is missing, and translation row 1 has no source.
    for (std::size_t row = 0; row < sources.size(); ++row)
        if (sources[row] >= 0) {
            matches[static_cast<std::size_t>(sources[row])] = static_cast<int>(row);
            paired[row] = 1;
        }
    return matches;
}

// Checks the pairs; `sourceRows`, when given, finds the source's rows by ID, else an index is
// made only when the two tables' IDs differ.
CheckResult CheckPairs(TableTexts source, const RowsById* sourceRows, TableTexts translation,
                       const CheckOptions& options) {
    CheckResult result;
    Checker checker(options, result);
    const bool sameIds = SameIdsInOrder(source, translation);
    const int count = source.GetItemCount();
    // With the same IDs in the same order, rows pair with themselves, and no ID is looked up.
    std::vector<char> paired(static_cast<std::size_t>(translation.GetItemCount()), sameIds);
    // SourcePairs also fills `paired`, which must therefore exist already. With the same IDs
    // `matches` stays empty and must not be indexed.
    const std::vector<int> matches =
        sameIds ? std::vector<int>() : SourcePairs(source, sourceRows, translation, paired);
    // Found before the pairs are compared, whose texts then take the memory that this took.
    const std::vector<RepeatedId> sourceRepeats = RepeatedIds(source);
    // With the same IDs the translation repeats just what the source repeats, so one set of
    // warnings is enough.
    const std::vector<RepeatedId> translationRepeats = sameIds ? std::vector<RepeatedId>() : RepeatedIds(translation);
    // The pairs are compared in parts side by side, each part's problems kept in row order.
    const std::size_t parts = PartsFor(static_cast<std::size_t>(count));
    // Sized before the parts start and not resized while they run, so each part can write to its
    // own slot without a lock.
    std::vector<CheckResult> partResults(parts);
    InParts(parts, [&](std::size_t part) {
        Checker partChecker(options, partResults[part]);
        // One part's end is the next one's beginning, so no row is skipped or checked twice: 10
        // rows in 3 parts give 0-3, 3-6 and 6-10. The product is taken in std::size_t, as it could
        // overflow an int.
        const int begin = static_cast<int>(static_cast<std::size_t>(count) * part / parts);
        const int end = static_cast<int>(static_cast<std::size_t>(count) * (part + 1) / parts);
        for (int row = begin; row < end; ++row) {
            const std::string_view id = source.PeekItemText(row, StringTable::kIdColumn);
            const int match = sameIds ? row : matches[static_cast<std::size_t>(row)];
            if (match < 0) {
                partChecker.Add(Severity::kError, ProblemKind::kMissing, id, -1, "missing from the translation");
                continue;
            }
            const std::string_view sourceValue = source.PeekItemText(row, StringTable::kValueColumn);
            const std::string_view value = translation.PeekItemText(match, StringTable::kValueColumn);
            // Counted here and not in Compare, which deals only in problems.
            if (IsTranslated(value, sourceValue)) ++partResults[part].translated;
            partChecker.Compare(id, sourceValue, value, match);
        }
    });
    // Joining the parts by number restores the source's order, whichever finished first. The
    // counters are added by hand because these problems do not pass through Add again.
    for (CheckResult& part : partResults) {
        result.problems.insert(result.problems.end(), std::make_move_iterator(part.problems.begin()),
                               std::make_move_iterator(part.problems.end()));
        result.errors += part.errors;
        result.warnings += part.warnings;
        result.translated += part.translated;
    }

    // Comes after the join, so that these warnings follow the problems of the pairs, as the header
    // promises. With the same IDs every row is already marked and nothing is added.
    for (std::size_t row = 0; row < paired.size(); ++row)
        if (!paired[row])
            checker.Add(Severity::kWarning, ProblemKind::kNotInSource,
                        translation.PeekItemText(static_cast<int>(row), StringTable::kIdColumn), static_cast<int>(row),
                        "not in the source");
    WarnOfRepeats(source, sourceRepeats, "source", sameIds, checker);
    WarnOfRepeats(translation, translationRepeats, "translation", true, checker);
    return result;
}

}  // namespace

CheckResult CheckTranslation(TableTexts source, TableTexts translation, const CheckOptions& options) {
    return CheckPairs(source, nullptr, translation, options);
}

// `sourceRows` must have been made from this same `source`, because the row numbers it gives are
// used to index that table.
CheckResult CheckTranslation(TableTexts source, const RowsById& sourceRows, TableTexts translation,
                             const CheckOptions& options) {
    return CheckPairs(source, &sourceRows, translation, options);
}

}  // namespace murvo::exchange
