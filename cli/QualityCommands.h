// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The usual checks and the spelling that murvo check and stats run beside the codes.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "QualityChecks.h"
#include "Spelling.h"
#include "StringTable.h"
#include "TableTexts.h"

namespace murvo::cli {

struct QualityTools {
    std::unique_ptr<exchange::QualityChecker> quality;
    std::unique_ptr<exchange::SpellChecker> spelling;
};

// What a check asks of the usual checks and the spelling: from --checks LIST, --spelling LANG
// and --may-stay FILE, else from a project's choices; words in UTF-8.
struct QualityRequest {
    std::optional<std::string> checks;
    std::optional<std::string> language;
    std::optional<std::string> mayStayFile;
    std::vector<std::string> mayStay;
    std::vector<std::string> dictionaryWords;
};

// The checkers a request asks for, the dictionary taught the translation's words: kSuccess, or
// the exit code of what failed, told.
int MakeQualityTools(const QualityRequest& request, const exchange::CodePage& codePage, TableTexts translation,
                     QualityTools& tools);
// The words of a file, one a line, in the code page's bytes: false with the reason told.
bool ReadWordList(const std::string& path, const exchange::CodePage& codePage, std::vector<std::string>& words);

}  // namespace murvo::cli
