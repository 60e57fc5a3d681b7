// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The tool's side of a translation project: `murvo project` to make one and set its limits,
// and the project's tables, opened and paired, for the exchange commands' --project.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CodePage.h"
#include "Project.h"
#include "ProjectExchange.h"
#include "RowsById.h"
#include "StringTable.h"

namespace murvo::cli {

// A project with its two tables read and paired.
struct ProjectTables {
    std::unique_ptr<project::Project> project;
    exchange::CodePage codePage;
    StringTable source;
    StringTable translation;
    std::optional<exchange::RowsById> sourceRows;
    std::vector<int> translationRowOf;

    project::PairedTables Paired() const { return {source, *sourceRows, translation, translationRowOf}; }
};

// Opens the project `file` and reads its tables side by side, telling what opening found
// changed; kSuccess or the exit code of what failed, reported.
int OpenProjectTables(const std::string& file, project::ProjectFile::Access access, ProjectTables& tables);

// `murvo project new|limit ...`.
int RunProjectCommand(const std::vector<std::string>& words);

}  // namespace murvo::cli
