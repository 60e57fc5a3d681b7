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
    // The texts are copies, so they can be used after the stored entry they were read from is
    // gone.
    std::string id;
    std::uint32_t occurrence;
    ReviewState state;
    std::string note;
};

}  // namespace

// A table in the project's folder or below it is stored relative to that folder, so the two can be
// moved together; others are stored absolute. For a project in /w/p, /w/p/t/x becomes "t/x", while
// /w/x would need ".." and stays "/w/x". The work is on the names alone: links are not followed,
// and the table need not exist.
std::string StoredTablePath(const fs::path& projectFile, const fs::path& table) {
    const fs::path folder = fs::absolute(projectFile).lexically_normal().parent_path();
    const fs::path absolute = fs::absolute(table).lexically_normal();
    const fs::path relative = absolute.lexically_relative(folder);
    // The first path element is compared, not the first characters, so a file named "..x" still
    // counts as inside. An empty result means that no relative path leads there.
    if (!relative.empty() && *relative.begin() != "..") return relative.string();
    return absolute.string();
}

Status Project::Open(const fs::path& file, ProjectFile::Access access, std::unique_ptr<Project>& opened) {
    std::unique_ptr<ProjectFile> projectFile;
    // On failure `opened` is left as the caller passed it.
    if (Status openedFile = ProjectFile::Open(file, access, projectFile); !openedFile.ok()) return openedFile;
    opened.reset(new Project(std::move(projectFile)));
    return Status::Ok();
}

fs::path Project::Resolved(const std::string& stored) const {
    const fs::path path(stored);
    // The reverse of StoredTablePath(). An empty path stays empty, as joining it would give the
    // project's folder instead.
    if (path.empty() || path.is_absolute()) return path;
    return fs::absolute(file_->Path()).parent_path() / path;
}

namespace {

// The hashes an approval is held against, for each source row: its source text's, and its
// translation's (0 when it has none). Made for all rows at once, in table order and side by
// side, which is quicker than reading the texts of the stored entries one by one in the order
// the file gives them.
struct ApprovalHashes {
    std::uint64_t source;
    std::uint64_t translation;
};

std::vector<ApprovalHashes> HashesForApprovals(const StringTable& source, const StringTable& translation,
                                               std::span<const int> translationRowOf) {
    const auto count = static_cast<std::size_t>(source.GetItemCount());
    std::vector<ApprovalHashes> hashes(count);
    const std::size_t parts = PartsFor(count);
    InParts(parts, [&](std::size_t part) {
        // The bounds meet without gap or overlap: 10 rows in 3 parts are 0 to 2, 3 to 5 and 6 to
        // 9. Each part writes only its own elements, so no lock is needed.
        for (std::size_t row = count * part / parts; row < count * (part + 1) / parts; ++row) {
            // Rows past the end of the pairing count as unpaired, like those marked with a
            // negative number.
            const int paired = row < translationRowOf.size() ? translationRowOf[row] : -1;
            hashes[row].source = TextHash(source.PeekItemText(static_cast<int>(row), StringTable::kValueColumn));
            hashes[row].translation =
                paired < 0 ? 0 : TextHash(translation.PeekItemText(paired, StringTable::kValueColumn));
        }
    });
    return hashes;
}

}  // namespace

// Matches the stored entries to the source rows, demotes approvals whose texts have changed,
// writes the differences back, and then gives the rows without an entry a state. The object and
// `report` change only at the very end, so a failed read or write leaves both as they were.
// Pointers to `source` and `sourceRows` are kept for Apply(), so both must stay alive and in step
// with the row numbers.
Status Project::Reconcile(const StringTable& source, const exchange::RowsById& sourceRows,
                          const StringTable& translation, std::span<const int> translationRowOf,
                          ReconcileReport& report) {
    // Marks rows that no stored entry has claimed; it must stay different from the value of every
    // ReviewState.
    constexpr std::uint8_t kUnset = 0xff;
    std::vector<std::uint8_t> states(static_cast<std::size_t>(source.GetItemCount()), kUnset);
    // What each part of the reading found, merged once all are read.
    struct Found {
        std::unordered_map<int, std::string> notes;
        // The stored entries whose state opening changes, written back in one transaction.
        std::vector<ChangedEntry> changed;
        ReconcileReport report;
        // The current batch's keys and the source rows they are found at.
        std::vector<exchange::RowsById::Key> keys;
        std::vector<int> rows;
    };
    const std::size_t parts = PartsFor(states.size());
    std::vector<Found> found(parts);
    const std::vector<ApprovalHashes> hashes = HashesForApprovals(source, translation, translationRowOf);
    // Called with a batch of entries and the part it belongs to. It gathers its results in
    // found[part] alone, so the parts share no container that grows. The key and row buffers are
    // reused from batch to batch.
    const auto take = [&](std::size_t part, std::span<const StoredEntry> entries) {
        Found& mine = found[part];
        mine.keys.clear();
        for (const StoredEntry& entry : entries) mine.keys.push_back({entry.id, entry.occurrence});
        mine.rows.resize(entries.size());
        // The rows come back in the order of the keys, so rows[i] belongs to entries[i]; a
        // negative one means that the source no longer has the entry.
        sourceRows.FindAll(mine.keys, mine.rows);
        for (const int row : mine.rows)
            if (row >= 0) __builtin_prefetch(&hashes[static_cast<std::size_t>(row)]);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const StoredEntry& entry = entries[i];
            const int row = mine.rows[i];
            if (row < 0) {
                mine.report.removed.emplace_back(std::string(entry.id), entry.occurrence);
                continue;
            }
            ReviewState state = entry.state;
            const ApprovalHashes& now = hashes[static_cast<std::size_t>(row)];
            // Only approvals depend on the texts; other states are taken as stored. The source is
            // checked first, so an entry with both texts changed needs review and is counted once,
            // under the source.
            if (state == ReviewState::kApproved) {
                if (now.source != entry.approvedSource) {
                    state = ReviewState::kNeedsReview;
                    ++mine.report.sourceChanged;
                } else if (now.translation == 0 || now.translation != entry.approvedTranslation) {
                    state = ReviewState::kDraft;
                    ++mine.report.translationChanged;
                }
            }
            // Each entry is one row, so the parts write bytes apart.
            states[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(state);
            if (!entry.note.empty()) mine.notes.emplace(row, std::string(entry.note));
            // The note goes along with the new state, so that writing the entry back does not lose
            // it.
            if (state != entry.state)
                mine.changed.push_back({std::string(entry.id), entry.occurrence, state, std::string(entry.note)});
        }
    };
    if (Status read = file_->ReadEntries(take, parts); !read.ok()) return read;
    // The first part's results are the base the others are added to, so PartsFor() must give at
    // least 1 even for an empty table.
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
    // A project opened only for reading still shows the demoted states and reports the removed
    // entries, but its file keeps the old ones, so the next opening finds the same differences
    // again.
    if ((!writes.empty() || !merged.removed.empty()) && file_->Writable()) {
        if (Status written = file_->Write(writes, merged.removed); !written.ok()) return written;
    }

    StateCounts counts;
    for (std::size_t row = 0; row < states.size(); ++row) {
        // These states are worked out from the texts and not written to the file; a row gets an
        // entry there only through Apply().
        if (states[row] == kUnset) {
            const int paired = row < translationRowOf.size() ? translationRowOf[row] : -1;
            const bool isTranslated =
                paired >= 0 &&
                exchange::IsTranslated(translation.PeekItemText(paired, StringTable::kValueColumn),
                                       source.PeekItemText(static_cast<int>(row), StringTable::kValueColumn));
            states[row] = static_cast<std::uint8_t>(isTranslated ? ReviewState::kDraft : ReviewState::kUntranslated);
        }
        ++counts.of[states[row]];
    }
    // Nothing below can return a failure, so the tables, states, notes and counts are replaced
    // together and always describe the same reading.
    source_ = &source;
    sourceRows_ = &sourceRows;
    states_ = std::move(states);
    notes_ = std::move(notes);
    counts_ = counts;
    report = std::move(merged);
    return Status::Ok();
}

ReviewState Project::State(int row) const {
    // An unknown row reads as untranslated instead of failing, which also covers a project whose
    // states have not been filled.
    if (row < 0 || static_cast<std::size_t>(row) >= states_.size()) return ReviewState::kUntranslated;
    return static_cast<ReviewState>(states_[static_cast<std::size_t>(row)]);
}

const std::string& Project::Note(int row) const {
    // Gives rows without a note something lasting to refer to. A reference to a real note holds
    // only until Apply() changes or erases it.
    static const std::string kNone;
    const auto found = notes_.find(row);
    return found == notes_.end() ? kNone : found->second;
}

// Takes all the changes or none: a bad row returns before anything is written, and the states and
// notes in memory follow only once the file has accepted the writes.
Status Project::Apply(std::span<const Change> changes) {
    std::vector<EntryWrite> writes;
    writes.reserve(changes.size());
    for (const Change& change : changes) {
        // This also keeps the source pointers below from being used while no states are loaded,
        // since every row then fails. The message counts from 1: row 4 is "entry 5".
        if (change.row < 0 || static_cast<std::size_t>(change.row) >= states_.size())
            return Status::Fail("Cannot write " + file_->Path().string() + ": entry " + std::to_string(change.row + 1) +
                                " is not in its source table.");
        EntryWrite write;
        write.id = source_->PeekItemText(change.row, StringTable::kIdColumn);
        write.occurrence = static_cast<std::uint32_t>(sourceRows_->OccurrenceOf(change.row));
        write.state = change.state;
        // A change without a note sends the one already held, so that setting a state does not
        // clear it.
        write.note = change.note ? std::string_view(*change.note) : std::string_view(Note(change.row));
        // An approval is sent with both texts it was given for, which Reconcile() later checks by
        // their hashes. SetNote() on an approved row has no translation to give, so it sends
        // neither.
        if (change.state == ReviewState::kApproved && change.approvedTranslation) {
            write.approvedSource = source_->PeekItemText(change.row, StringTable::kValueColumn);
            write.approvedTranslation = change.approvedTranslation;
        }
        writes.push_back(write);
    }
    if (Status written = file_->Write(writes); !written.ok()) return written;
    for (const Change& change : changes) {
        // Changes are taken in order, so the last one for a row decides its state.
        Take(change.row, change.state);
        if (!change.note) continue;
        // An empty note is erased, not stored: notes_ holds only rows that have one, as after
        // Reconcile().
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
    // State() answers even for a row out of range, but Apply() then refuses the change.
    const Change change{row, State(row), std::nullopt, std::move(note)};
    return Apply(std::span(&change, 1));
}

void Project::Take(int row, ReviewState state) {
    std::uint8_t& held = states_[static_cast<std::size_t>(row)];
    // The old state is counted out before it is overwritten, so the counts still add up to the
    // number of rows. The row must have been checked by the caller.
    --counts_.of[held];
    held = static_cast<std::uint8_t>(state);
    ++counts_.of[held];
}

}  // namespace murvo::project
