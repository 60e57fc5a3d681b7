// SPDX-License-Identifier: GPL-3.0-or-later
// The document's glossary: the terms of the open project's language pair, found in the entries'
// sources, and the check that tells a translation lacking one.
#include <algorithm>

#include "ProjectGlossary.h"
#include "TableDocument.h"

void TableDocument::TakeGlossary(murvo::memory::Glossary glossary) {
    // Consistency checking follows whether a project is open, so opening or closing one remakes
    // the checkers even when the terms are equal. With both unchanged, the whole table is spared a
    // new pairing and the views a reset.
    const bool same = glossary.terms == glossary_.terms && checkOptions_.consistency == (project_ != nullptr);
    glossary_ = std::move(glossary);
    if (same) return;
    (void)MakeCheckers();
    CheckReferenceAnew();
}

murvo::Status TableDocument::MergeIntoGlossary(const murvo::memory::Glossary& read,
                                               murvo::memory::GlossaryMerge& counts) {
    if (!project_) return murvo::Status::Fail("No project is open, so there is no glossary to import into.");
    murvo::memory::Glossary merged;
    // On failure the document keeps the terms and checkers it had, and glossaryChanged is not
    // sent.
    if (murvo::Status kept = murvo::project::MergeIntoProject(project_->File(), read, merged, counts); !kept.ok())
        return kept;
    TakeGlossary(std::move(merged));
    emit glossaryChanged();
    return murvo::Status::Ok();
}

murvo::Status TableDocument::SetProjectLanguages(const std::string& source, const std::string& target) {
    if (!project_) return murvo::Status::Fail("No project is open, so it has no languages to set.");
    murvo::project::ProjectSettings settings = project_->Settings();
    settings.sourceLanguage = source;
    settings.targetLanguage = target;
    if (murvo::Status saved = project_->File().SaveSettings(settings); !saved.ok()) return saved;
    murvo::memory::Glossary glossary;
    const murvo::Status read = murvo::project::ReadProjectGlossary(project_->File(), glossary);
    // The languages are saved by now. If the glossary cannot be read, an empty one replaces the
    // old pair's terms, and the caller gets the failure of the read.
    TakeGlossary(read.ok() ? std::move(glossary) : murvo::memory::Glossary());
    emit glossaryChanged();
    return read;
}

std::vector<murvo::memory::Term> TableDocument::TermsIn(int row) const {
    // Without a reference, without terms or for an unpaired row, the result is an empty list.
    const int entry = reference_ && !glossary_.terms.empty() ? reference_->ReferenceRowOf(row) : -1;
    if (entry < 0) return {};
    std::vector<murvo::memory::Term> terms;
    std::vector<std::size_t> seen;
    for (const murvo::memory::TermFound& found :
         murvo::memory::FindTerms(glossary_, murvo::memory::MemoryTextOf(reference_->ValueOf(entry), codePage_))) {
        // A term that occurs more than once in the source is listed once, at its first place:
        // finds 2, 0, 2 give terms 2 and 0.
        if (std::find(seen.begin(), seen.end(), found.term) != seen.end()) continue;
        seen.push_back(found.term);
        terms.push_back(glossary_.terms[found.term]);
    }
    return terms;
}
