// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ExchangeTestSupport.h"
#include "TableDiff.h"

namespace murvo::exchange {
namespace {

std::vector<std::string> Lines(const std::vector<TableChange>& changes) {
    std::vector<std::string> lines;
    for (const TableChange& change : changes) {
        const char* kind = change.kind == ChangeKind::kAdded     ? "added "
                           : change.kind == ChangeKind::kRemoved ? "removed "
                                                                 : "changed ";
        lines.push_back(kind + change.id + ": " + change.oldValue + " -> " + change.newValue);
    }
    return lines;
}

TEST(DiffTest, ListsAddedRemovedAndChangedEntriesById) {
    const StringTable oldTable = test::TableOf({{"A", "a"}, {"B", "b"}, {"C", "c"}, {"D", "d1"}, {"D", "d2"}});
    const StringTable newTable = test::TableOf({{"C", "c"}, {"A", "a!"}, {"E", "e"}, {"D", "d1"}});
    EXPECT_EQ(Lines(DiffTables(oldTable, newTable)), (std::vector<std::string>{
                                                         "changed A: a -> a!",
                                                         "added E:  -> e",
                                                         "removed B: b -> ",
                                                         "removed D: d2 -> ",
                                                     }));
    EXPECT_EQ(DiffTables(oldTable, oldTable).size(), 0u);
}

}  // namespace
}  // namespace murvo::exchange
