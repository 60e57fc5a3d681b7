// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The game file bytes of a table, and the outside programs the exchange tests run on what
// we write.
#include <sstream>
#include <string>

#include "FileTestSupport.h"
#include "GameTableFile.h"
#include "StringTable.h"
#include "ToolRuns.h"

namespace murvo::test {

// The table as the game file the editor would save: what "the same table byte for byte" means.
inline std::string GameFileOf(const StringTable& table) {
    std::ostringstream out;
    const Status written = WriteGameTable(out, table, static_cast<std::uint32_t>(table.GetItemCount()), "table");
    EXPECT_TRUE(written.ok()) << written.message;
    return out.str();
}

}  // namespace murvo::test
