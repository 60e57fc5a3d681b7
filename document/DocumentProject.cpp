// SPDX-License-Identifier: GPL-3.0-or-later
// The document's translation project: the review state and note of each row, through the
// reference entry it translates, written to the project file as they change.
#include <utility>
#include <vector>

#include "ProjectExchange.h"
#include "ProjectGlossary.h"
#include "TableDocument.h"
#include "UndoCommands.h"

using murvo::exchange::ReviewState;

namespace {

// The table's row of each of the reference's rows, or -1.
std::vector<int> TableRowsOf(const murvo::exchange::ReferenceTable& reference) {
    // Indexed by reference row, the reverse of ReferenceRowOf, which goes from a table row to its
    // reference row. It is a snapshot, so it is made anew for each call that needs it.
    std::vector<int> tableRowOf(static_cast<std::size_t>(reference.Table().GetItemCount()));
    for (std::size_t row = 0; row < tableRowOf.size(); ++row)
        tableRowOf[row] = reference.TableRowOf(static_cast<int>(row));
    return tableRowOf;
}

}  // namespace

murvo::Status TableDocument::ReconcileProject(murvo::project::Project& project,
                                              murvo::project::ReconcileReport& report) const {
    if (!reference_) return murvo::Status::Fail("A project needs its source table open as the reference.");
    return project.Reconcile(reference_->Table(), reference_->Rows(), table_, TableRowsOf(*reference_), report);
}

void TableDocument::AnnotateCatalog(murvo::exchange::Catalog& catalog) const {
    if (!project_ || !reference_) return;
    const std::vector<int> tableRowOf = TableRowsOf(*reference_);
    murvo::project::AnnotateCatalog(*project_, {reference_->Table(), reference_->Rows(), table_, tableRowOf}, catalog);
}

murvo::Status TableDocument::ImportReview(const murvo::exchange::Catalog& catalog, std::size_t& changed) {
    // Set before the early return, so that a caller without a project or reference reads zero
    // changes along with the success.
    changed = 0;
    if (!project_ || !reference_) return murvo::Status::Ok();
    const std::vector<int> tableRowOf = TableRowsOf(*reference_);
    return murvo::project::ImportReview(*project_, {reference_->Table(), reference_->Rows(), table_, tableRowOf},
                                        catalog, codePage_, changed);
}

murvo::Status TableDocument::TakeProject(std::unique_ptr<murvo::project::Project> project) {
    // Closing when nothing is open sends no signal and leaves the checkers alone.
    if (!project && !project_) return murvo::Status::Ok();
    // The project has to be in place before TakeGlossary runs, which compares the consistency
    // option with whether project_ is set.
    project_ = std::move(project);
    murvo::memory::Glossary glossary;
    const murvo::Status read =
        project_ ? murvo::project::ReadProjectGlossary(project_->File(), glossary) : murvo::Status::Ok();
    // A glossary that cannot be read does not keep the project from opening: it stays open without
    // terms, and the returned status tells of the failure.
    TakeGlossary(read.ok() ? std::move(glossary) : murvo::memory::Glossary());
    emit projectChanged();
    return read;
}

void TableDocument::CloseProject() { (void)TakeProject(nullptr); }

// No value means that the row cannot have a state, for want of a project, a reference or a paired
// entry. That differs from kUntranslated, which is a state the project holds.
std::optional<ReviewState> TableDocument::ReviewStateOf(int row) const {
    if (!project_ || !reference_) return std::nullopt;
    const int entry = reference_->ReferenceRowOf(row);
    if (entry < 0) return std::nullopt;
    return project_->State(entry);
}

const std::string& TableDocument::NoteOf(int row) const {
    // The method returns a reference, so rows without a note need a string that outlives the call.
    static const std::string kNone;
    const int entry = project_ && reference_ ? reference_->ReferenceRowOf(row) : -1;
    return entry < 0 ? kNone : project_->Note(entry);
}

namespace {

murvo::Status Unpaired(int row) {
    // Rows count from 0 and the message from 1: row 0 is told as "Entry 1".
    return murvo::Status::Fail("Entry " + std::to_string(row + 1) +
                               " is not in the project's source table, so it has no review state.");
}

}  // namespace

murvo::Status TableDocument::SetReviewState(int row, ReviewState state) {
    const int entry = project_ && reference_ ? reference_->ReferenceRowOf(row) : -1;
    if (entry < 0) return Unpaired(row);
    // The state is written together with the Value the table holds at this moment, so a new text
    // must be in the table before its state is set.
    murvo::Status written =
        project_->SetState(entry, state, table_.PeekItemText(row, murvo::StringTable::kValueColumn));
    if (written.ok()) emit reviewChanged(row);
    return written;
}

murvo::Status TableDocument::SetNote(int row, std::string note) {
    const int entry = project_ && reference_ ? reference_->ReferenceRowOf(row) : -1;
    if (entry < 0) return Unpaired(row);
    murvo::Status written = project_->SetNote(entry, std::move(note));
    if (written.ok()) emit reviewChanged(row);
    return written;
}

murvo::Status TableDocument::WriteReview(int row, ReviewState state, const std::string& note) {
    murvo::Status written = SetReviewState(row, state);
    // The state goes first, and a failure there leaves the note alone. If the note fails instead,
    // the state stays written. An equal note costs no write and no second reviewChanged.
    if (written.ok() && note != NoteOf(row)) written = SetNote(row, note);
    return written;
}

ReviewState TableDocument::TakenState(int row, bool textTyped) const {
    const ReviewState now = ReviewStateOf(row).value_or(ReviewState::kUntranslated);
    // Only an untranslated entry moves by itself, to Draft, and only when text was typed. Any
    // other state comes back as it is.
    return now == ReviewState::kUntranslated && textTyped ? ReviewState::kDraft : now;
}

murvo::Status TableDocument::ApplyReviewed(int row, std::string_view value, std::optional<ReviewState> state,
                                           std::string note) {
    const CurrentEntry current = CurrentEntryNow();
    // State and note are read before the text is written, because SetTexts sends textChanged, on
    // which DraftEditedEntry turns an approved entry into a draft. Read later, the undo step would
    // take Draft for the state before.
    const std::optional<ReviewState> stateBefore = ReviewStateOf(row);
    undo::Review before{stateBefore.value_or(ReviewState::kUntranslated), NoteOf(row)};
    murvo::TextChanges texts;
    if (value != table_.PeekItemText(row, murvo::StringTable::kValueColumn)) {
        std::vector<undo::TextChange> textsBefore = undo::TextsOfRow(*this, row);
        if (SetTexts(row, textsBefore[0].before, value)) texts = std::move(textsBefore);
    }
    // Without a state to keep, or when it cannot be written, the Value is a step of its own.
    const ReviewState after = state.value_or(TakenState(row, !texts.empty() && !value.empty()));
    if (!stateBefore) {
        if (!texts.empty()) PushTextsChanged("Apply", std::move(texts), current);
        // The text is kept even so. It is a failure only when a project is open and the caller
        // asked for a state or a note that this row cannot have.
        return project_ && (state || !note.empty()) ? Unpaired(row) : murvo::Status::Ok();
    }
    // Nothing differs, so no step is pushed that would undo nothing.
    if (texts.empty() && before.state == after && before.note == note) return murvo::Status::Ok();
    murvo::Status written = WriteReview(row, after, note);
    if (!written.ok()) {
        // The table already holds the new text, so it gets its own step and stays undoable
        // although the review was not written.
        if (!texts.empty()) PushTextsChanged("Apply", std::move(texts), current);
        return written;
    }
    const QString name = state ? undo::ReviewStepName(*state) : QStringLiteral("Apply");
    PushStep(new undo::ReviewedStep(*this, name, std::move(texts), row, std::move(before), {after, std::move(note)},
                                    current));
    return written;
}

void TableDocument::RestoreReview(int row, ReviewState state, const std::string& note) {
    // There is no status to return here, so a failed write is told through projectWriteFailed.
    if (murvo::Status written = WriteReview(row, state, note); !written.ok())
        emit projectWriteFailed(QString::fromStdString(written.message));
}

std::vector<murvo::project::LimitFigure> TableDocument::LimitsOf(int row, std::string_view translation,
                                                                 const murvo::project::TextWidth* width) const {
    const int entry = project_ && reference_ ? reference_->ReferenceRowOf(row) : -1;
    if (entry < 0) return {};
    // Measures the `translation` given, not the Value in the table, so a text can be measured
    // before it is applied.
    return murvo::project::MeasureLimits(project_->Settings(), table_.PeekItemText(row, murvo::StringTable::kIdColumn),
                                         reference_->ValueOf(entry), translation, width);
}

murvo::Status TableDocument::SetProjectLimits(std::optional<double> maxGrowth,
                                              std::vector<murvo::project::LengthLimit> limits) {
    if (!project_) return murvo::Status::Fail("No project is open, so there are no limits to set.");
    // A copy is changed and saved whole, so the languages and other settings go back as they were.
    murvo::project::ProjectSettings settings = project_->Settings();
    settings.maxGrowth = maxGrowth;
    settings.limits = std::move(limits);
    murvo::Status saved = project_->File().SaveSettings(settings);
    if (saved.ok()) emit projectLimitsChanged();
    return saved;
}

void TableDocument::DraftEditedEntry(int row, int column) {
    // Runs on every textChanged. A change of the ID, or of an entry in another state than
    // Approved, drafts nothing. The rows drafted are gathered for the step that PushStep pushes
    // next.
    if (column != murvo::StringTable::kValueColumn || ReviewStateOf(row) != ReviewState::kApproved) return;
    // A failed write leaves the approval, which the next opening takes back as the texts differ.
    if (SetReviewState(row, ReviewState::kDraft).ok()) draftedRows_.push_back(row);
}

// Leaves the list empty, so that a drafted row is handed to one step only.
std::vector<int> TableDocument::TakeDraftedRows() { return std::exchange(draftedRows_, {}); }

void TableDocument::ApproveAgain(std::span<const int> rows) {
    for (const int row : rows) {
        // A row that has been given another state since keeps it. The approval is written with the
        // table's present Value, so the approved texts must be back before this is called.
        if (ReviewStateOf(row) != ReviewState::kDraft) continue;
        if (murvo::Status written = SetReviewState(row, ReviewState::kApproved); !written.ok())
            emit projectWriteFailed(QString::fromStdString(written.message));
    }
}
