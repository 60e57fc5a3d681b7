// SPDX-License-Identifier: GPL-3.0-or-later
#include "Project.h"

#include <iterator>

#include "Parts.h"
#include "TableCheck.h"

namespace murvo::project {

namespace fs = std::filesystem;

namespace {

// A stored entry whose state opening changes, kept to be written back.
struct ChangedEntry {
    std::string id;
    std::uint32_t occurrence;
    ReviewState state;
    std::string note;
};

}  // namespace

std::string StoredTablePath(const fs::path& projectFile, const fs::path& table) {
    const fs::path folder = fs::absolute(projectFile).lexically_normal().parent_path();
    const fs::path absolute = fs::absolute(table).lexically_normal();
    const fs::path relative = absolute.lexically_relative(folder);
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
    return absolute.string();
}

Status Project::Open(const fs::path& file, ProjectFile::Access access, std::unique_ptr<Project>& opened) {
    std::unique_ptr<ProjectFile> projectFile;
    if (Status openedFile = ProjectFile::Open(file, access, projectFile); !openedFile.ok()) return openedFile;
    opened.reset(new Project(std::move(projectFile)));
    return Status::Ok();
}

fs::path Project::Resolved(const std::string& stored) const {
    const fs::path path(stored);
    if (path.empty() || path.is_absolute()) return path;
    return fs::absolute(file_->Path()).parent_path() / path;
}

Status Project::Reconcile(const StringTable& source, const exchange::RowsById& sourceRows,
                          const StringTable& translation, std::span<const int> translationRowOf,
                          ReconcileReport& report) {
    constexpr std::uint8_t kUnset = 0xff;
    std::vector<std::uint8_t> states(static_cast<std::size_t>(source.GetItemCount()), kUnset);
    // What each part of the reading found, merged once all are read.
    struct Found {
        std::unordered_map<int, std::string> notes;
        // The stored entries whose state opening changes, written back in one transaction.
        std::vector<ChangedEntry> changed;
        ReconcileReport report;
    };
    const std::size_t parts = PartsFor(states.size());
    std::vector<Found> found(parts);
    const auto translationAt = [&](int row) -> std::optional<std::string_view> {
        const int paired = static_cast<std::size_t>(row) < translationRowOf.size() ? translationRowOf[row] : -1;
        if (paired < 0) return std::nullopt;
        return translation.PeekItemText(paired, StringTable::kValueColumn);
    };
    const auto take = [&](std::size_t part, const StoredEntry& entry) {
        Found& mine = found[part];
        const int row = sourceRows.Find(entry.id, entry.occurrence);
        if (row < 0) {
            mine.report.removed.emplace_back(std::string(entry.id), entry.occurrence);
            return;
        }
        ReviewState state = entry.state;
        if (state == ReviewState::kApproved) {
            const std::optional<std::string_view> translated = translationAt(row);
            if (TextHash(source.PeekItemText(row, StringTable::kValueColumn)) != entry.approvedSource) {
                state = ReviewState::kNeedsReview;
                ++mine.report.sourceChanged;
            } else if (!translated || TextHash(*translated) != entry.approvedTranslation) {
                state = ReviewState::kDraft;
                ++mine.report.translationChanged;
            }
        }
        // Each entry is one row, so the parts write bytes apart.
        states[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(state);
        if (!entry.note.empty()) mine.notes.emplace(row, std::string(entry.note));
        if (state != entry.state)
            mine.changed.push_back({std::string(entry.id), entry.occurrence, state, std::string(entry.note)});
    };
    if (Status read = file_->ReadEntries(take, parts); !read.ok()) return read;
    std::unordered_map<int, std::string> notes = std::move(found[0].notes);
    std::vector<ChangedEntry> changed = std::move(found[0].changed);
    ReconcileReport merged = std::move(found[0].report);
    for (std::size_t part = 1; part < parts; ++part) {
        notes.merge(found[part].notes);
        std::move(found[part].changed.begin(), found[part].changed.end(), std::back_inserter(changed));
        ReconcileReport& more = found[part].report;
        std::move(more.removed.begin(), more.removed.end(), std::back_inserter(merged.removed));
        merged.sourceChanged += more.sourceChanged;
        merged.translationChanged += more.translationChanged;
    }
    std::vector<EntryWrite> writes;
    writes.reserve(changed.size());
    for (const ChangedEntry& entry : changed)
        writes.push_back({entry.id, entry.occurrence, entry.state, entry.note, std::nullopt, std::nullopt});
    if ((!writes.empty() || !merged.removed.empty()) && file_->Writable()) {
        if (Status written = file_->Write(writes, merged.removed); !written.ok()) return written;
    }

    StateCounts counts;
    for (std::size_t row = 0; row < states.size(); ++row) {
        if (states[row] == kUnset) {
            const std::optional<std::string_view> translated = translationAt(static_cast<int>(row));
            const bool isTranslated =
                translated && exchange::IsTranslated(*translated, source.PeekItemText(static_cast<int>(row), 1));
            states[row] = static_cast<std::uint8_t>(isTranslated ? ReviewState::kDraft : ReviewState::kUntranslated);
        }
        ++counts.of[states[row]];
    }
    source_ = &source;
    sourceRows_ = &sourceRows;
    states_ = std::move(states);
    notes_ = std::move(notes);
    counts_ = counts;
    report = std::move(merged);
    return Status::Ok();
}

ReviewState Project::State(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= states_.size()) return ReviewState::kUntranslated;
    return static_cast<ReviewState>(states_[static_cast<std::size_t>(row)]);
}

const std::string& Project::Note(int row) const {
    static const std::string kNone;
    const auto found = notes_.find(row);
    return found == notes_.end() ? kNone : found->second;
}

Status Project::Apply(std::span<const Change> changes) {
    std::vector<EntryWrite> writes;
    writes.reserve(changes.size());
    for (const Change& change : changes) {
        if (change.row < 0 || static_cast<std::size_t>(change.row) >= states_.size())
            return Status::Fail("Cannot write " + file_->Path().string() + ": entry " + std::to_string(change.row + 1) +
                                " is not in its source table.");
        EntryWrite write;
        write.id = source_->PeekItemText(change.row, StringTable::kIdColumn);
        write.occurrence = static_cast<std::uint32_t>(sourceRows_->OccurrenceOf(change.row));
        write.state = change.state;
        write.note = change.note ? std::string_view(*change.note) : std::string_view(Note(change.row));
        if (change.state == ReviewState::kApproved && change.approvedTranslation) {
            write.approvedSource = source_->PeekItemText(change.row, StringTable::kValueColumn);
            write.approvedTranslation = change.approvedTranslation;
        }
        writes.push_back(write);
    }
    if (Status written = file_->Write(writes); !written.ok()) return written;
    for (const Change& change : changes) {
        Take(change.row, change.state);
        if (!change.note) continue;
        if (change.note->empty()) notes_.erase(change.row);
        else notes_[change.row] = *change.note;
    }
    return Status::Ok();
}

Status Project::SetState(int row, ReviewState state, std::string_view translation) {
    const Change change{row, state, translation, std::nullopt};

    return Apply(std::span(&change, 1));
}

Status Project::SetNote(int row, std::string note) {
    const Change change{row, State(row), std::nullopt, std::move(note)};
    return Apply(std::span(&change, 1));
}

void Project::Take(int row, ReviewState state) {
    std::uint8_t& held = states_[static_cast<std::size_t>(row)];
    --counts_.of[held];
    held = static_cast<std::uint8_t>(state);
    ++counts_.of[held];
}

}  // namespace murvo::project
