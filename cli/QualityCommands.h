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

namespace murvo::cli {

struct QualityTools {
    std::unique_ptr<exchange::QualityChecker> quality;
    std::unique_ptr<exchange::SpellChecker> spelling;
};

// The checkers that check's --checks LIST, --spelling LANG and --may-stay FILE ask for, the
// dictionary taught the translation's words: kSuccess, or the exit code of what failed, told.
int MakeQualityTools(const std::optional<std::string>& checks, const std::optional<std::string>& language,
                     const std::optional<std::string>& mayStayFile, const exchange::CodePage& codePage,
                     const StringTable& translation, QualityTools& tools);

}  // namespace murvo::cli
