// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectGlossary.h"

#include <algorithm>
#include <cctype>

namespace murvo::project {

// Carries glossary terms between the project file and outside files, for the language pair the
// project's settings name. Merging and exporting both start by loading the whole stored glossary,
// and a merge saves it back whole. Each step hands its failing status straight to the caller, so
// nothing after a failed step runs.
bool IsLanguageTag(std::string_view tag) {
    return !tag.empty() && tag.size() <= 35 && std::all_of(tag.begin(), tag.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
}

Status ReadProjectGlossary(ProjectFile& file, memory::Glossary& glossary) {
    return file.ReadGlossary(file.Settings().sourceLanguage, file.Settings().targetLanguage, glossary);
}

Status ReadGlossaryFor(const ProjectFile& file, const std::string& path, memory::Glossary& read) {
    read = {};
    // Must follow the reset above, which would wipe it.
    read.targetLanguage = file.Settings().targetLanguage;
    return memory::ReadGlossary(path, read);
}

Status MergeIntoProject(ProjectFile& file, const memory::Glossary& read, memory::Glossary& glossary,
                        memory::GlossaryMerge& counts) {
    // Merged in a local, so a failed load or save leaves the caller's glossary untouched; counts
    // is filled before the save.
    memory::Glossary merged;
    if (Status held = ReadProjectGlossary(file, merged); !held.ok()) return held;
    counts = memory::MergeGlossary(merged, read);
    if (Status saved = file.SaveGlossary(merged); !saved.ok()) return saved;
    glossary = std::move(merged);
    return Status::Ok();
}

Status ExportProjectGlossary(ProjectFile& file, const std::string& path, std::size_t& written) {
    memory::Glossary glossary;
    if (Status held = ReadProjectGlossary(file, glossary); !held.ok()) return held;
    if (Status saved = memory::WriteGlossary(path, glossary); !saved.ok()) return saved;
    written = glossary.terms.size();
    return Status::Ok();
}

}  // namespace murvo::project
