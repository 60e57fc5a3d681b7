// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The translation memory's commands of the murvo tool (murvo memory ...), and the checks that
// the glossary and the table's own consistency add to murvo check.
#include <string>
#include <vector>

#include "CodePage.h"
#include "Glossary.h"
#include "StringTable.h"
#include "TableCheck.h"

namespace murvo::cli {

bool IsMemoryCommand(const std::string& command);
int RunMemoryCommand(const std::vector<std::string>& words);
// The usage of the memory commands.
inline constexpr const char* kMemoryUsage =
    "  murvo memory import [--memory PATH] FILE.tmx...\n"
    "      Adds the translation units of TMX files to the translation memory.\n"
    "  murvo memory export [--memory PATH] [--project NAME] OUT.tmx\n"
    "      Writes the whole memory, or one project's segments, as TMX 1.4b.\n"
    "  murvo memory add [--memory PATH] --project NAME [--source-language LANG] --language LANG\n"
    "                   [--codepage NAME] SOURCE TARGET\n"
    "      Adds each translated entry of TARGET, with its source in SOURCE, to the memory.\n"
    "  murvo memory suggest [--memory PATH] [--source-language LANG] --language LANG TEXT\n"
    "      The memory's translations of texts alike TEXT, with their scores and origins.\n"
    "      The memory is ~/.local/share/murvoedit/memory.db unless --memory names another.\n";

struct MemoryCheckOptions {
    // A TBX or CSV glossary whose terms' translations the translations must hold.
    std::string glossary;
    // Without a file, the terms of a project's glossary, when it has any.
    const memory::Glossary* terms = nullptr;
    // Whether sources translated two ways, and translations shared by two sources, are told.
    bool consistency = false;
};

// Adds the glossary's and the consistency's problems to `result`, as warnings: kSuccess, or
// the exit code of a glossary that could not be read (with its message written).
int AddMemoryChecks(const MemoryCheckOptions& options, const StringTable& source, const StringTable& translation,
                    const exchange::CodePage& codePage, exchange::CheckResult& result);

}  // namespace murvo::cli
