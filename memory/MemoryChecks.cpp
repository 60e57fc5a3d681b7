// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryChecks.h"

#include <algorithm>
#include <unordered_map>

#include "Markup.h"
#include "RowsById.h"

namespace murvo::memory {

namespace {

// At most this many other entries are named in one problem.
constexpr std::size_t kNamedEntries = 5;

struct Pair {
    int sourceRow;
    int translationRow;
};

// The translated entries: each row of the translation with its source's row.
std::vector<Pair> TranslatedPairs(const StringTable& source, const StringTable& translation) {
    // Rows are matched by ID, so the two tables need not have the same order or length. The pairs
    // come out in the order of the translation's rows.
    const exchange::RowsById sourceRows(source);
    const exchange::RowsById translationRows(translation);
    const std::vector<int> paired = exchange::PairRows(translation, translationRows, sourceRows);
    std::vector<Pair> pairs;
    for (int row = 0; row < translation.GetItemCount(); ++row) {
        const int sourceRow = paired[static_cast<std::size_t>(row)];
        // A negative row means that the source has no partner for this one.
        if (sourceRow < 0) continue;
        if (!exchange::IsTranslated(translation.PeekItemText(row, StringTable::kValueColumn),
                                    source.PeekItemText(sourceRow, StringTable::kValueColumn)))
            continue;
        pairs.push_back({sourceRow, row});
    }
    return pairs;
}

// Adds the problem and raises the count of warnings together, so that the two agree.
void AddWarning(exchange::CheckResult& result, const StringTable& translation, int row, std::string text,
                exchange::ProblemKind kind) {
    exchange::CheckProblem problem;
    problem.severity = exchange::Severity::kWarning;
    problem.id = std::string(translation.PeekItemText(row, StringTable::kIdColumn));
    problem.translationRow = row;
    problem.text = std::move(text);
    problem.kind = kind;
    result.problems.push_back(std::move(problem));
    ++result.warnings;
}

// "A, B": the IDs of the rows.
std::string IdsOf(const StringTable& translation, const std::vector<int>& rows, const exchange::CodePage& codePage) {
    std::string named;
    for (const int row : rows) {
        named += named.empty() ? "" : ", ";
        named += codePage.ToUtf8(translation.PeekItemText(row, StringTable::kIdColumn));
    }
    return named;
}

}  // namespace

// The codes become tags while the value is still in its code page, and only then is the whole
// converted to UTF-8. Segments and glossary checks both use this form, so their texts are
// comparable.
std::string MemoryTextOf(std::string_view value, const exchange::CodePage& codePage) {
    return codePage.ToUtf8(CodesToTags(value));
}

std::vector<Segment> TranslatedSegments(const StringTable& source, const StringTable& translation,
                                        const exchange::CodePage& codePage, const SegmentOrigin& origin) {
    std::vector<Segment> segments;
    for (const Pair& pair : TranslatedPairs(source, translation)) {
        Segment segment;
        segment.source = MemoryTextOf(source.PeekItemText(pair.sourceRow, StringTable::kValueColumn), codePage);
        segment.translation =
            MemoryTextOf(translation.PeekItemText(pair.translationRow, StringTable::kValueColumn), codePage);
        segment.sourceLanguage = origin.sourceLanguage;
        segment.targetLanguage = origin.targetLanguage;
        segment.project = origin.project;
        segment.entry = codePage.ToUtf8(translation.PeekItemText(pair.translationRow, StringTable::kIdColumn));
        segments.push_back(std::move(segment));
    }
    return segments;
}

// Appends to `problems` without clearing it. The terms are already folded in `folded_`, so that
// checking many entries does not fold them again.
void GlossaryCheck::Check(std::string_view source, std::string_view translation,
                          std::vector<std::string>& problems) const {
    for (const std::size_t term :
         MissingTerms(glossary_, folded_, MemoryTextOf(source, codePage_), MemoryTextOf(translation, codePage_)))
        problems.push_back(GlossaryProblem(glossary_.terms[term]));
}

void AddGlossaryProblems(const Glossary& glossary, const StringTable& source, const StringTable& translation,
                         const exchange::CodePage& codePage, exchange::CheckResult& result) {
    const GlossaryCheck check(glossary, codePage);
    std::vector<std::string> problems;
    for (const Pair& pair : TranslatedPairs(source, translation)) {
        // The vector is reused for the next pair and must be emptied, or the problems of earlier
        // entries would be reported again on this row.
        problems.clear();
        check.Check(source.PeekItemText(pair.sourceRow, StringTable::kValueColumn),
                    translation.PeekItemText(pair.translationRow, StringTable::kValueColumn), problems);
        for (std::string& problem : problems)
            AddWarning(result, translation, pair.translationRow, std::move(problem), exchange::ProblemKind::kGlossary);
    }
}

// Works in two passes, since an entry's warning names entries that may come later: the first
// groups all pairs by source and by translation, the second warns. The values are compared byte
// for byte as they stand in the tables, so a difference in case or in a control code makes them
// different texts.
void AddConsistencyProblems(const StringTable& source, const StringTable& translation,
                            const exchange::CodePage& codePage, exchange::CheckResult& result) {
    const std::vector<Pair> pairs = TranslatedPairs(source, translation);
    const auto sourceOf = [&](const Pair& pair) {
        return source.PeekItemText(pair.sourceRow, StringTable::kValueColumn);
    };
    const auto translationOf = [&](const Pair& pair) {
        return translation.PeekItemText(pair.translationRow, StringTable::kValueColumn);
    };
    // For each source (or translation), its entries by their other text: how many, and the
    // first few rows, enough to name them.
    struct Others {
        std::size_t count = 0;
        std::vector<int> rows;
    };
    using Group = std::unordered_map<std::string_view, Others>;
    // The keys are views, not copies, so the text they point to must stay in place while these
    // maps are in use.
    std::unordered_map<std::string_view, Group> bySource;
    std::unordered_map<std::string_view, Group> byTranslation;
    const auto add = [](Group& group, std::string_view other, int row) {
        Others& others = group[other];
        // Tested before the push, so up to 6 rows are kept, one more than is named; `count` goes
        // on beyond that. Eight entries leave 6 rows and a count of 8.
        if (others.rows.size() <= kNamedEntries) others.rows.push_back(row);
        ++others.count;
    };
    for (const Pair& pair : pairs) {
        add(bySource[sourceOf(pair)], translationOf(pair), pair.translationRow);
        add(byTranslation[translationOf(pair)], sourceOf(pair), pair.translationRow);
    }
    // The entries of `group` whose other text is not `own`, named.
    const auto othersOf = [&](const Group& group, std::string_view own) {
        std::vector<int> named;
        std::size_t count = 0;
        for (const auto& [other, others] : group) {
            // Entries that share this entry's other text agree with it and are not named.
            if (other == own) continue;
            count += others.count;
            for (std::size_t i = 0; i < others.rows.size() && named.size() < kNamedEntries; ++i)
                named.push_back(others.rows[i]);
        }
        // The map has no set order, so the chosen rows are sorted to name them in the order of the
        // table.
        std::sort(named.begin(), named.end());
        std::string text = IdsOf(translation, named, codePage);
        // `count` covers the entries left unnamed too: if the other translation is used by 8
        // entries, 5 are named and " and 3 more" follows.
        if (count > named.size()) text += " and " + std::to_string(count - named.size()) + " more";
        return text;
    };
    for (const Pair& pair : pairs) {
        const int row = pair.translationRow;
        // More than one key in the group means that the same source has different translations.
        // With "Yes" as "Ja" in one entry and "Jawohl" in another, both rows get a warning, each
        // naming the other. The lookup adds nothing to the map, as the first pass has entered each
        // pair's source.
        if (const Group& group = bySource[sourceOf(pair)]; group.size() > 1)
            AddWarning(result, translation, row,
                       exchange::OtherTranslationProblem(othersOf(group, translationOf(pair))),
                       exchange::ProblemKind::kConsistency);
        // The reverse case, different sources that share one translation. It is tested
        // independently of the first, so one row can get both warnings.
        if (const Group& group = byTranslation[translationOf(pair)]; group.size() > 1)
            AddWarning(result, translation, row, exchange::SharedTranslationProblem(othersOf(group, sourceOf(pair))),
                       exchange::ProblemKind::kConsistency);
    }
}

}  // namespace murvo::memory
