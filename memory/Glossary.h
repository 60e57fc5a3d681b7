// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A glossary of one language pair: terms with the translation they must keep, found in the
// sources, and the entries whose translations lack them. Files: TBX (TBX-Basic and TBX v3
// core, read through libxml2) and CSV ("Term,Translation,Note").
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace murvo::memory {

struct Term {
    std::string term;
    std::string translation;
    std::string note;
    // Found only in this case (else in any case, and its translation in any case).
    bool caseSensitive = false;
    // Kept as it stands in the translation: its translation is the term itself.
    bool doNotTranslate = false;

    // The text a translation must hold.
    const std::string& Wanted() const { return doNotTranslate || translation.empty() ? term : translation; }
    bool operator==(const Term&) const = default;
};

struct Glossary {
    std::string sourceLanguage = "en";
    std::string targetLanguage;
    std::vector<Term> terms;
};

struct TermFound {
    std::size_t term = 0;
    // Where in the source, in bytes.
    std::size_t offset = 0;
    std::size_t length = 0;

    bool operator==(const TermFound&) const = default;
};

// The glossary's terms in any case, folded once for a search of many sources.
using FoldedTerms = std::vector<std::string>;
FoldedTerms FoldTerms(const Glossary& glossary);

// The glossary's terms found as whole words in `source` (UTF-8), in order; where two overlap,
// the longer.
std::vector<TermFound> FindTerms(const Glossary& glossary, std::string_view source);
std::vector<TermFound> FindTerms(const Glossary& glossary, const FoldedTerms& folded, std::string_view source);

// The terms found in `source` whose wanted text `translation` lacks, each once.
std::vector<std::size_t> MissingTerms(const Glossary& glossary, std::string_view source, std::string_view translation);
std::vector<std::size_t> MissingTerms(const Glossary& glossary, const FoldedTerms& folded, std::string_view source,
                                      std::string_view translation);

struct GlossaryMerge {
    std::size_t added = 0;
    std::size_t updated = 0;
    std::size_t unchanged = 0;
};
// Adds the terms of `from` to `into`; a term `into` holds already (the same text) takes the
// translation, note and flags of `from`'s.
GlossaryMerge MergeGlossary(Glossary& into, const Glossary& from);

// "glossary: Ember Crown → Glutkrone".
std::string GlossaryProblem(const Term& term);

// By the file's extension: .tbx, else CSV. A TBX file's source language is its root's
// xml:lang (else "en"); its target, `glossary`'s target language where the file holds it,
// else the first other language it holds.
Status ReadGlossary(const std::string& file, Glossary& glossary);
Status WriteGlossary(const std::string& file, const Glossary& glossary);

Status ReadTbx(const std::string& file, Glossary& glossary);
Status WriteTbx(const std::string& file, const Glossary& glossary);
// A header row names the columns (Term, Translation, Note; also "Case sensitive" and "Do not
// translate", yes or no, when present); a term whose translation is the term itself is kept
// as it stands.
Status ReadGlossaryCsv(const std::string& file, Glossary& glossary);
Status WriteGlossaryCsv(const std::string& file, const Glossary& glossary);

}  // namespace murvo::memory
