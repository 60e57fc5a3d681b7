// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a translator must fix before the game shows a translation: the check of a translated
// table against the table of its source language, entry by entry, paired by ID.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "RowsById.h"
#include "StringTable.h"
#include "TableTexts.h"

namespace murvo::exchange {

enum class Severity { kError, kWarning };

// What kind of problem a check found, for counts by kind.
enum class ProblemKind {
    kMissing,
    kNotInSource,
    kDuplicateId,
    kEmptyTranslation,
    kColourCodes,
    kCarets,
    kLineFeeds,
    kTagText,
    // Text that reads as a tag but is none ("<textcolor3>"), kept as typed.
    kTagNearMiss,
    kStrayTilde,
    kGrowth,
    kQuality,
    kSpelling,
    // Over a project's limit on bytes, lines or pixels; found by the project, not the check.
    kLengthLimit,
    // Found only when asked for: a glossary's term left out, and one text used two ways.
    kGlossary,
    kConsistency,
};
inline constexpr int kProblemKindCount = static_cast<int>(ProblemKind::kConsistency) + 1;
// The kind as a short phrase: "colour codes differ", "missing from the translation".
const char* ProblemKindName(ProblemKind kind);

struct CheckProblem {
    Severity severity = Severity::kError;
    // The entry's ID, as the table holds it.
    std::string id;
    // The entry's row in the translation, or -1 when it has none there.
    int translationRow = -1;
    // What is wrong, a phrase without a final full stop ("missing from the translation").
    std::string text;
    ProblemKind kind = ProblemKind::kMissing;
};

class QualityChecker;
class SpellChecker;

// A check of a translated pair that a library above this one gives (the glossary's): the
// problems of `translation` (the table's bytes) against `source`, each a phrase. Called from
// several threads at once.
class PairCheck {
public:
    virtual ~PairCheck() = default;
    virtual void Check(std::string_view source, std::string_view translation,
                       std::vector<std::string>& problems) const = 0;
};

struct CheckOptions {
    // Warns of a translation more than this many times as long as its source.
    std::optional<double> maxGrowth;
    // With them, the usual checks and the spelling warn too, each problem's text led by the
    // check's name ("end-punctuation: ...", "spelling: 2 words: ...").
    const QualityChecker* quality = nullptr;
    const SpellChecker* spelling = nullptr;
    // With it, each translated entry is warned of what it finds, as a glossary problem.
    const PairCheck* glossary = nullptr;
    // Where the whole table is at hand (the reference's pairs): warns of one source translated
    // two ways, and of one translation of two different sources.
    bool consistency = false;
};

// The consistency problems, naming the other entries ("A, B and 3 more").
std::string OtherTranslationProblem(const std::string& others);
std::string SharedTranslationProblem(const std::string& others);

struct CheckResult {
    // In the source's order, then the translation's entries that the source lacks.
    std::vector<CheckProblem> problems;
    std::size_t errors = 0;
    std::size_t warnings = 0;
    // How many of the source's entries the translation translates, as IsTranslated tells.
    std::size_t translated = 0;
};

// An entry counts as translated when its Value is not empty and differs from its source's.
bool IsTranslated(std::string_view value, std::string_view referenceValue);

// Errors: an entry missing from the translation; colour codes (~1..~9) that differ as a
// multiset; a different number of ^ or of line feeds; tag text left in a stored Value; a ~ not
// followed by a colour digit; an empty translation of a non-empty source. Warnings: an entry
// the source lacks; a repeated ID; text that reads as a tag but is none ("<textcolor3>"); with
// maxGrowth, a translation that grew past it.
// Tables of the same IDs in the same order are paired row by row, without an index of either.
CheckResult CheckTranslation(TableTexts source, TableTexts translation, const CheckOptions& options);
// The problems of one pair: a translated entry against its source, as CheckTranslation finds
// them (the problems of pairing, missing or repeated IDs, aside).
std::vector<CheckProblem> CheckEntry(std::string_view id, std::string_view source, std::string_view translation,
                                     int row, const CheckOptions& options);
// The same check with the source's rows by ID already found, as while the translation loads.
CheckResult CheckTranslation(TableTexts source, const RowsById& sourceRows, TableTexts translation,
                             const CheckOptions& options);

}  // namespace murvo::exchange
