// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the memory's pieces tell of a translated table: its entries as segments for the memory,
// the glossary's terms left out, and sources or translations used inconsistently.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "CodePage.h"
#include "Glossary.h"
#include "StringTable.h"
#include "TableCheck.h"
#include "TranslationMemory.h"

namespace murvo::memory {

struct SegmentOrigin {
    std::string project;
    std::string sourceLanguage;
    std::string targetLanguage;
};

// A text of a table as the memory holds it: UTF-8, its control codes as tags.
std::string MemoryTextOf(std::string_view value, const exchange::CodePage& codePage);

// The translated entries of `translation` (paired with `source` by ID) as segments.
std::vector<Segment> TranslatedSegments(const StringTable& source, const StringTable& translation,
                                        const exchange::CodePage& codePage, const SegmentOrigin& origin);

// The glossary's check of a translated pair in a table's code page: a problem for each term
// its source holds that its translation lacks ("glossary: Ember Crown → Glutkrone").
class GlossaryCheck final : public exchange::PairCheck {
public:
    GlossaryCheck(Glossary glossary, const exchange::CodePage& codePage)
        : glossary_(std::move(glossary)), folded_(FoldTerms(glossary_)), codePage_(codePage) {}
    const Glossary& Terms() const { return glossary_; }
    void Check(std::string_view source, std::string_view translation,
               std::vector<std::string>& problems) const override;

private:
    Glossary glossary_;
    FoldedTerms folded_;
    exchange::CodePage codePage_;
};

// A warning for each translated entry whose translation lacks a term its source holds.
void AddGlossaryProblems(const Glossary& glossary, const StringTable& source, const StringTable& translation,
                         const exchange::CodePage& codePage, exchange::CheckResult& result);

// Warnings for entries whose one source is translated in two ways, and for entries whose
// different sources share one translation, each naming the other entries.
void AddConsistencyProblems(const StringTable& source, const StringTable& translation,
                            const exchange::CodePage& codePage, exchange::CheckResult& result);

}  // namespace murvo::memory
