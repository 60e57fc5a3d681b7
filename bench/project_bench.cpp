// SPDX-License-Identifier: GPL-3.0-or-later
// The translation project's figures at a million entries, each against a baseline taken in the
// same run as interleaved pairs: opening a project with its two tables against opening the two
// tables (alone, and paired by ID as the editor pairs a reference, which is what opening two
// tables in the editor does), the time of one state or note written as the project writes it
// and with each commit waiting for the disk too, in turns, and the memory the project's states
// take beyond the tables. Ratios are given as the median and the range of their middle half.
//
//   project_bench [--entries N] [--pairs N] [--folder DIR]
//
// Every entry of the project is approved (the most an opening reads back) and one in a hundred
// has a note. Prints one line per figure.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GameTableFile.h"
#include "GameTableGenerator.h"
#include "Parts.h"
#include "Project.h"
#include "TableFiles.h"

namespace {

using namespace murvo;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "1.31 (1.22-1.45)": the median of the ratios and the range their middle half spans.
std::string Spread(std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    const std::size_t n = ratios.size();
    char text[64];
    std::snprintf(text, sizeof text, "%.2f (%.2f-%.2f)", Median(ratios), ratios[(n - 1) / 4], ratios[3 * (n - 1) / 4]);
    return text;
}

[[noreturn]] void Fail(const Status& status) {
    std::fprintf(stderr, "project_bench: %s\n", status.message.c_str());
    std::exit(2);
}

struct Tables {
    StringTable source;
    StringTable translation;
    std::unique_ptr<exchange::RowsById> sourceRows;
    std::vector<int> pairing;
};

// Both tables read side by side, as the tool and the editor read them.
void LoadBoth(const fs::path& folder, Tables& tables) {
    Status loaded[2];
    InParts(2, [&](std::size_t part) {
        loaded[part] = part == 0 ? exchange::LoadTable(folder / "en.bin", FileFormat::kGame, tables.source)
                                 : exchange::LoadTable(folder / "de.bin", FileFormat::kGame, tables.translation);
    });
    for (const Status& status : loaded)
        if (!status.ok()) Fail(status);
}

void Pair(Tables& tables) {
    tables.sourceRows = std::make_unique<exchange::RowsById>(tables.source);
    tables.pairing = exchange::PairRows(tables.source, *tables.sourceRows, exchange::RowsById(tables.translation));
}

std::unique_ptr<project::Project> OpenProject(const fs::path& file, Tables& tables,
                                              project::ProjectFile::Access access) {
    std::unique_ptr<project::Project> opened;
    if (Status status = project::Project::Open(file, access, opened); !status.ok()) Fail(status);
    project::ReconcileReport report;
    if (Status status =
            opened->Reconcile(tables.source, *tables.sourceRows, tables.translation, tables.pairing, report);
        !status.ok())
        Fail(status);
    return opened;
}

void MakeMaterial(const fs::path& folder, std::uint32_t entries) {
    const StringTable translation = bench::MakeGameTable(entries);
    const StringTable source = bench::MakeReferenceTable(translation);
    if (Status status = WriteGameTableFile(folder / "de.bin", translation, entries); !status.ok()) Fail(status);
    if (Status status = WriteGameTableFile(folder / "en.bin", source, entries); !status.ok()) Fail(status);
    if (Status status = project::ProjectFile::Create(folder / "de.murvoproject", {}); !status.ok()) Fail(status);
    Tables tables;
    LoadBoth(folder, tables);
    Pair(tables);
    auto project = OpenProject(folder / "de.murvoproject", tables, project::ProjectFile::Access::kReadWrite);
    std::vector<project::Project::Change> changes(entries);
    std::vector<std::string> notes;
    for (std::uint32_t row = 0; row < entries; ++row) {
        project::Project::Change& change = changes[row];
        change.row = static_cast<int>(row);
        change.state = project::ReviewState::kApproved;
        const int paired = tables.pairing[row];
        change.approvedTranslation = tables.translation.PeekItemText(paired, StringTable::kValueColumn);
        if (row % 100 == 0) change.note = "Checked against the quest log, entry " + std::to_string(row) + ".";
    }
    if (Status status = project->Apply(changes); !status.ok()) Fail(status);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint32_t entries = 1000000;
    int pairs = 5;
    fs::path folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--entries") entries = static_cast<std::uint32_t>(std::stoul(argv[i + 1]));
        else if (option == "--pairs") pairs = std::stoi(argv[i + 1]);
        else if (option == "--folder") folder = argv[i + 1];
    }
    const bool ownFolder = folder.empty();
    if (ownFolder) folder = fs::temp_directory_path() / ("murvo-project-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const Clock::time_point made = Clock::now();
    MakeMaterial(folder, entries);
    std::printf("material: %u entries, all approved, made in %.1f s; project file %.1f MB\n", entries, Seconds(made),
                static_cast<double>(fs::file_size(folder / "de.murvoproject")) / 1e6);

    // Opening: tables alone (A), tables paired (P), project with its tables (B), interleaved.
    std::vector<double> alone, paired, withProject, ratioAlone, ratioPaired;
    for (int round = 0; round <= pairs; ++round) {
        Clock::time_point start = Clock::now();
        {
            Tables tables;
            LoadBoth(folder, tables);
        }
        const double a = Seconds(start);
        start = Clock::now();
        {
            Tables tables;
            LoadBoth(folder, tables);
            Pair(tables);
        }
        const double p = Seconds(start);
        start = Clock::now();
        {
            Tables tables;
            LoadBoth(folder, tables);
            Pair(tables);
            OpenProject(folder / "de.murvoproject", tables, project::ProjectFile::Access::kReadWrite);
        }
        const double b = Seconds(start);
        if (round == 0) continue;  // the warm-up round
        alone.push_back(a);
        paired.push_back(p);
        withProject.push_back(b);
        ratioAlone.push_back(b / a);
        ratioPaired.push_back(b / p);
    }
    std::printf("open two tables: %.3f s; paired by ID: %.3f s; with the project: %.3f s (medians of %d)\n",
                Median(alone), Median(paired), Median(withProject), pairs);
    std::printf("open_project_vs_tables: %s\n", Spread(ratioAlone).c_str());
    std::printf("open_project_vs_paired_tables: %s (goal 1.5)\n", Spread(ratioPaired).c_str());

    // Memory of the states beyond the tables and their pairing.
    Tables tables;
    LoadBoth(folder, tables);
    Pair(tables);
    const std::size_t before = mallinfo2().uordblks;
    auto project = OpenProject(folder / "de.murvoproject", tables, project::ProjectFile::Access::kReadWrite);
    const std::size_t after = mallinfo2().uordblks;
    std::printf("state_memory_bytes_per_entry: %.2f (goal 8)\n",
                static_cast<double>(after - before) / static_cast<double>(entries));

    // One state or note written, as the project writes it (each commit with the system) and
    // with each commit waiting for the disk too, taken in turns.
    std::mt19937 random(7);
    std::vector<double> writes[2];
    std::vector<double> ratios;
    for (int i = 0; i < 200 * pairs; ++i) {
        const bool waits = i % 2 == 1;
        if (Status status = project->File().SetCommitsWaitForDisk(waits); !status.ok()) Fail(status);
        const int row = static_cast<int>(random() % entries);
        const Clock::time_point start = Clock::now();
        Status written =
            i % 3 == 2 ? project->SetNote(row, "Note " + std::to_string(i))
                       : project->SetState(
                             row, i % 4 < 2 ? project::ReviewState::kNeedsReview : project::ReviewState::kApproved,
                             tables.translation.PeekItemText(tables.pairing[row], 1));
        writes[waits ? 1 : 0].push_back(Seconds(start) * 1000);
        if (!written.ok()) Fail(written);
        if (waits) ratios.push_back(writes[1].back() / writes[0].back());
    }
    for (const bool waits : {false, true}) {
        std::vector<double> sorted = writes[waits ? 1 : 0];
        std::sort(sorted.begin(), sorted.end());
        std::printf("state_write_ms%s: median %.2f, 99th %.2f, most %.2f%s\n", waits ? "_waiting_for_disk" : "",
                    Median(sorted), sorted[sorted.size() * 99 / 100], sorted.back(), waits ? "" : " (goal 5)");
    }
    std::printf("state_write_waiting_for_disk_vs_not: %s\n", Spread(ratios).c_str());
    project.reset();
    if (ownFolder) fs::remove_all(folder);
    return 0;
}
