// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// `murvo glossary import|export --project PROJECT FILE`: a project's glossary from and to TBX
// and CSV files.
#include <string>
#include <vector>

namespace murvo::cli {

inline constexpr const char* kGlossaryUsage =
    "  murvo glossary import --project PROJECT FILE...\n"
    "      Merges the terms of TBX or CSV (Term,Translation,Note) files into the glossary of the\n"
    "      project's languages; a term the glossary holds takes the file's translation and note.\n"
    "  murvo glossary export --project PROJECT OUT\n"
    "      Writes the project's glossary as TBX-Basic (OUT.tbx) or CSV.\n";

int RunGlossaryCommand(const std::vector<std::string>& words);

}  // namespace murvo::cli
