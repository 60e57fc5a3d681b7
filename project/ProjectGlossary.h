// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The glossary of a project's language pair: read from the project file, and TBX or CSV files
// merged into it or written from it.
#include <cstddef>
#include <string>
#include <string_view>

#include "Glossary.h"
#include "ProjectFile.h"

namespace murvo::project {

// Whether `tag` reads as a language tag a project may keep: letters, digits, '-' and '_'
// ("en", "pt-BR", "de_DE"), at most 35 of them.
bool IsLanguageTag(std::string_view tag);

// The glossary of the project's languages as its settings name them.
Status ReadProjectGlossary(ProjectFile& file, memory::Glossary& glossary);

// Reads a TBX or CSV file for the project's target language (memory::ReadGlossary), to merge.
Status ReadGlossaryFor(const ProjectFile& file, const std::string& path, memory::Glossary& read);
// Merges `read`'s terms into the project's glossary and keeps it; `glossary` is what the
// project holds after, unchanged on failure.
Status MergeIntoProject(ProjectFile& file, const memory::Glossary& read, memory::Glossary& glossary,
                        memory::GlossaryMerge& counts);

// Writes the project's glossary to a TBX or CSV file (by its extension); `written` terms.
Status ExportProjectGlossary(ProjectFile& file, const std::string& path, std::size_t& written);

}  // namespace murvo::project
