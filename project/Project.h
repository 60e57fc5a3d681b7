// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A translation project open in memory: the file, and the state and note of each entry of the
// source table, row by row (one byte a row, notes apart), paired with the tables on opening.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ProjectFile.h"
#include "ReviewStates.h"
#include "RowsById.h"
#include "StringTable.h"

namespace murvo::project {

// What opening found changed in the tables since the project last saw them.
struct ReconcileReport {
    // Approved entries whose source text changed since: they need review again.
    std::size_t sourceChanged = 0;
    // Approved entries whose translation was changed outside the project: drafts again.
    std::size_t translationChanged = 0;
    // Entries the project knew that the source no longer has, by ID and occurrence. The
    // project forgets them, so that they are listed once.
    std::vector<std::pair<std::string, std::uint32_t>> removed;
};

// The path to keep in a project at `projectFile` for `table`: relative to the project's folder
// when the table lies inside it, so that the folder can move, else absolute.
std::string StoredTablePath(const std::filesystem::path& projectFile, const std::filesystem::path& table);

class Project {
public:
    static Status Open(const std::filesystem::path& file, ProjectFile::Access access, std::unique_ptr<Project>& opened);

    ProjectFile& File() { return *file_; }
    const ProjectSettings& Settings() const { return file_->Settings(); }
    std::filesystem::path SourcePath() const { return Resolved(Settings().sourceTable); }
    std::filesystem::path TranslationPath() const { return Resolved(Settings().translationTable); }

    // Pairs the stored entries with the rows of `source` by ID and occurrence, giving every
    // other entry its state from its texts (untranslated, or a draft when it is translated).
    // `translationRowOf` is each source row's row in `translation`, or -1. The source and its
    // rows must stay as they are while the project is in use; call again when they change.
    Status Reconcile(const StringTable& source, const exchange::RowsById& sourceRows, const StringTable& translation,
                     std::span<const int> translationRowOf, ReconcileReport& report);

    std::size_t EntryCount() const { return states_.size(); }
    ReviewState State(int row) const;
    // The note of the source's `row`, empty when it has none.
    const std::string& Note(int row) const;
    const StateCounts& Counts() const { return counts_; }

    struct Change {
        int row = -1;
        ReviewState state = ReviewState::kUntranslated;
        // The translation approved, with the state approved; none keeps the last approval.
        std::optional<std::string_view> approvedTranslation;
        // A new note, or the note kept.
        std::optional<std::string> note;
    };
    // Writes the changes in one transaction and only then takes them; on failure nothing
    // changes. Rows outside the source are refused.
    Status Apply(std::span<const Change> changes);
    // `translation` is the entry's translation as it stands, kept with an approval.
    Status SetState(int row, ReviewState state, std::string_view translation);
    Status SetNote(int row, std::string note);

private:
    explicit Project(std::unique_ptr<ProjectFile> file) : file_(std::move(file)) {}
    std::filesystem::path Resolved(const std::string& stored) const;
    void Take(int row, ReviewState state);

    std::unique_ptr<ProjectFile> file_;
    const StringTable* source_ = nullptr;
    const exchange::RowsById* sourceRows_ = nullptr;
    std::vector<std::uint8_t> states_;
    std::unordered_map<int, std::string> notes_;
    StateCounts counts_;
};

}  // namespace murvo::project
