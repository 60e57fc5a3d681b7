// SPDX-License-Identifier: GPL-3.0-or-later
// The project tests' second process: `hold PROJECT` keeps a project open until its standard
// input ends; `burst PROJECT COUNT` approves the entries of a table of COUNT entries one by one,
// over and over, printing each row once its state is written, until killed.
#include <iostream>
#include <memory>
#include <string>

#include "Project.h"

namespace {

using namespace murvo;

// The table both this helper and the tests build: IDs E0, E1, ... with texts "text N".
StringTable NumberedTable(int count) {
    StringTable table;
    for (int i = 0; i < count; ++i) table.AppendRow("E" + std::to_string(i), "text " + std::to_string(i));
    return table;
}

int Fail(const Status& status) {
    std::cout << "failed: " << status.message << std::endl;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 1;
    const std::string mode = argv[1];
    std::unique_ptr<project::Project> opened;
    if (Status status = project::Project::Open(argv[2], project::ProjectFile::Access::kReadWrite, opened); !status.ok())
        return Fail(status);
    if (mode == "hold") {
        std::cout << "open" << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {}
        return 0;
    }
    const int count = argc > 3 ? std::stoi(argv[3]) : 1000;
    const StringTable table = NumberedTable(count);
    const exchange::RowsById rows(table);
    std::vector<int> pairing(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) pairing[static_cast<std::size_t>(i)] = i;
    project::ReconcileReport report;
    if (Status status = opened->Reconcile(table, rows, table, pairing, report); !status.ok()) return Fail(status);
    // Round and round the table, so that the burst outlasts any wait before the kill.
    for (int row = 0;; row = (row + 1) % count) {
        if (Status status = opened->SetState(row, project::ReviewState::kApproved, table.PeekItemText(row, 1));
            !status.ok())
            return Fail(status);
        std::cout << row << std::endl;
    }
}
