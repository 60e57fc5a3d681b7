// SPDX-License-Identifier: GPL-3.0-or-later
#include "TableDocument.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

#include "UndoCommands.h"

using murvo::StringTable;

// Above this many changes the views hear one reset instead of one call per text.
constexpr std::size_t kChangesTellingEachText = 64;

// Every edit holds one of these. They nest, and only the end of the outermost calls Announce, also
// when an exception ends it: an Edit that writes rows 2 and 5 is told as one rowsChanged(2, 5).
class TableDocument::Change {
public:
    explicit Change(TableDocument& document) : document_(document) { ++document_.changeDepth_; }
    ~Change() {
        // The depth is back at 0 before Announce runs, so a listener that edits the table opens a
        // change of its own, which is announced in turn.
        if (--document_.changeDepth_ == 0) document_.Announce();
    }
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

private:
    TableDocument& document_;
};

TableDocument::TableDocument() {
    table_.SetListener(this);
    connect(&undoStack_, &QUndoStack::cleanChanged, this, &TableDocument::FollowUndoStack);
    connect(&undoStack_, &QUndoStack::indexChanged, this, &TableDocument::FollowUndoStack);
    // What an undo or redo drafted is its own step's; what a load or a clear left, no step's.
    connect(&undoStack_, &QUndoStack::indexChanged, this, [this] { draftedRows_.clear(); });
    connect(this, &TableDocument::textChanged, this, &TableDocument::DraftEditedEntry);
}

TableDocument::~TableDocument() {
    // The stack empties itself as it goes; its steps reach the document, so they go first.
    disconnect(&undoStack_, nullptr, this, nullptr);
    undoStack_.clear();
    ForgetSuggestionIndex();
    table_.SetListener(nullptr);
}

int TableDocument::InsertItem(int row, std::string_view id) {
    Change change(*this);
    return table_.InsertItem(row, id);
}

bool TableDocument::SetItemText(int row, int column, std::string_view text) {
    Change change(*this);
    return table_.SetItemText(row, column, text);
}

bool TableDocument::SetTexts(int row, std::string_view id, std::string_view value) {
    Change change(*this);
    const bool written = table_.SetItemText(row, StringTable::kIdColumn, id);
    table_.SetItemText(row, StringTable::kValueColumn, value);
    return written;
}

bool TableDocument::SetCheck(int row, bool checked) {
    Change change(*this);
    return table_.SetCheck(row, checked);
}

bool TableDocument::DeleteItem(int row) {
    Change change(*this);
    return table_.DeleteItem(row);
}

std::size_t TableDocument::DeleteCheckedItems(std::size_t limit) {
    Change change(*this);
    return table_.DeleteCheckedItems(limit);
}

bool TableDocument::InsertRows(const murvo::PlacedRows& rows) {
    Change change(*this);
    return table_.InsertRows(rows);
}

bool TableDocument::DeleteRows(std::span<const int> positions) {
    Change change(*this);
    return table_.DeleteRows(positions);
}

void TableDocument::SwapTexts(murvo::TextChanges& changes) {
    Change change(*this);
    // 64 changes are still told text by text, 65 as one reset.
    const bool batch = changes.size() > kChangesTellingEachText;
    if (batch) table_.BeginBatch();
    try {
        changes.SwapWith(table_);
    } catch (...) {
        // The batch must be ended on this way out too, or the table would stay in it after the
        // exception.
        if (batch) table_.EndBatch();
        throw;
    }
    if (batch) table_.EndBatch();
}

void TableDocument::Edit(const std::function<void(StringTable&)>& change) {
    Change announced(*this);
    change(table_);
}

murvo::Status TableDocument::Load(const std::function<murvo::Status(StringTable&)>& fill) {
    murvo::Status filled;
    {
        // The inner block ends this change before the project and the steps are dropped, so the
        // new rows are announced first. When `fill` fails, the current entry, the project and the
        // undo steps are kept.
        Change change(*this);
        filled = fill(table_);
        // No entry of the table before is current in the new one, not even for a moment.
        if (filled.ok()) selectionMark_ = current_ = -1;
    }
    if (!filled.ok()) return filled;
    // The project belonged to the table before.
    CloseProject();
    SetCurrent(-1);
    // The steps belonged to the table before.
    undoStack_.clear();
    // MarkModified leaves an empty stack with the flag set, so clearing the stack is not enough to
    // make a loaded table count as unmodified.
    SetModified(false);
    return filled;
}

void TableDocument::SetCurrent(int row) {
    current_ = row;
    emit currentChanged(row);
}

void TableDocument::MakeCurrent(int row) {
    // Set before the signals, so that their listeners find the mark and the current row in
    // agreement.
    selectionMark_ = row;
    SetCurrent(row);
    emit entryRevealed(row);
}

void TableDocument::TakeCurrentEntry(const CurrentEntry& entry) {
    selectionMark_ = entry.selectionMark;
    SetCurrent(entry.selected);
    // With no entry selected, -1 is still announced as current, but there is nothing to reveal.
    if (entry.selected != -1) emit entryRevealed(entry.selected);
}

void TableDocument::PushStep(undo::TableStep* step) {
    // The rows must be handed over before the push: QUndoStack::push runs the step's redo and
    // sends indexChanged, on which draftedRows_ is cleared. The stack owns the step from then on.
    step->TakeDrafted(TakeDraftedRows());
    undoStack_.push(step);
}

void TableDocument::PushTextsChanged(const QString& name, murvo::TextChanges changes) {
    PushTextsChanged(name, std::move(changes), CurrentEntryNow());
}

void TableDocument::PushTextsChanged(const QString& name, murvo::TextChanges changes, CurrentEntry before) {
    PushStep(new undo::TextsChangedStep(*this, name, std::move(changes), before));
}

void TableDocument::SetModified(bool modified) {
    // The undo stack's clean state is the saved table; after a change the stack does not hold,
    // no state of it is.
    if (!modified) undoStack_.setClean();
    else if (undoStack_.isClean()) undoStack_.resetClean();
    // Setting or resetting the clean state can send cleanChanged, and FollowUndoStack may then
    // have changed modified_ and told of it already. Reading the old value only here keeps the
    // signal from going out twice.
    const bool was = std::exchange(modified_, modified);
    if (was != modified) emit modifiedChanged(modified);
}

void TableDocument::FollowUndoStack() {
    const int clean = undoStack_.cleanIndex();
    const int now = undoStack_.index();
    // A negative clean index means that no state of the stack matches the saved table.
    bool modified = clean < 0;
    // Looks at the steps between the saved state and the present one, in either direction: clean
    // at 2 and now at 5, or the reverse, checks steps 2, 3 and 4. Steps that do not change the
    // table leave it unmodified. The cast needs every command on the stack to be a TableStep, as
    // PushStep takes them.
    for (int step = std::min(clean, now); !modified && step < std::max(clean, now); ++step)
        modified = static_cast<const undo::TableStep*>(undoStack_.command(step))->ChangesTable();
    const bool was = std::exchange(modified_, modified);
    if (was != modified) emit modifiedChanged(modified);
}

void TableDocument::MarkModified() {
    // The stack is cleared first, because an emptied stack counts as clean and FollowUndoStack
    // would take the flag back.
    undoStack_.clear();
    SetModified(true);
}

void TableDocument::SetFile(const std::string& path, bool gameFormat) {
    file_ = path;
    gameFormat_ = gameFormat;
    // An empty path leaves the untitled mark as it was.
    if (!path.empty()) untitled_ = false;
    TakeDiskStamp();
    emit fileChanged();
}

void TableDocument::SetUntitled() {
    untitled_ = true;
    diskStamp_.reset();
    emit fileChanged();
}

void TableDocument::SetCodePage(const murvo::exchange::CodePage& codePage) {
    codePage_ = codePage;
    // The checkers hold words in the code page's bytes, so a new code page means making them
    // again.
    if (checks_.checks.any() || !checks_.spellingLanguage.empty()) {
        // A language without a dictionary was told of when it was chosen.
        (void)MakeCheckers();
        CheckReferenceAnew();
    }
    emit codePageChanged();
}

murvo::Status TableDocument::SetChecks(CheckChoice choice) {
    checks_ = std::move(choice);
    const murvo::Status made = MakeCheckers();
    CheckReferenceAnew();
    return made;
}

// checkOptions_ points at the checkers owned here, and the old ones are gone after this. Callers
// therefore go on to CheckReferenceAnew, which gives the reference the new options.
murvo::Status TableDocument::MakeCheckers() {
    quality_.reset();
    spelling_.reset();
    std::vector<std::string> mayStay;
    for (const std::string& word : checks_.mayStay) {
        std::string bytes;
        std::string problem;
        // A word the code page cannot hold is left out of this checker only. checks_ keeps it in
        // UTF-8, so it returns with a code page that can.
        if (codePage_.FromUtf8(word, bytes, problem)) mayStay.push_back(std::move(bytes));
    }
    if (checks_.checks.any())
        quality_ = std::make_unique<murvo::exchange::QualityChecker>(codePage_, checks_.checks, std::move(mayStay));
    murvo::Status opened;
    if (!checks_.spellingLanguage.empty()) {
        std::unique_ptr<murvo::exchange::SpellChecker> checker;
        opened = murvo::exchange::SpellChecker::Open(checks_.spellingLanguage, codePage_, checker);
        // A dictionary that does not open leaves spelling_ null. The other checkers are made all
        // the same, and the status goes back at the end.
        if (opened.ok()) {
            for (const std::string& word : checks_.dictionaryWords) {
                std::string bytes;
                std::string problem;
                if (codePage_.FromUtf8(word, bytes, problem)) checker->AddWord(bytes);
            }
            checker->Learn(table_, murvo::StringTable::kValueColumn);
            spelling_ = std::move(checker);
        }
    }
    glossaryCheck_.reset();
    if (!glossary_.terms.empty()) glossaryCheck_ = std::make_unique<murvo::memory::GlossaryCheck>(glossary_, codePage_);
    checkOptions_.quality = quality_.get();
    checkOptions_.spelling = spelling_.get();
    checkOptions_.glossary = glossaryCheck_.get();
    // A project's translator is told of texts translated two ways across the table.
    checkOptions_.consistency = project_ != nullptr;
    return opened;
}

void TableDocument::CheckReferenceAnew() {
    if (!reference_) return;
    reference_->SetCheckOptions(checkOptions_);
    // The views hear of it as a reset of the rows, which keep their texts.
    emit tableAboutToReset();
    reference_->PairWith(table_);
    emit tableReset();
}

void TableDocument::AddSpellingWord(std::string_view word) {
    if (!spelling_) return;
    spelling_->AddWord(word);
    // Kept in UTF-8 among the choices, so that the next MakeCheckers adds the word again, whatever
    // the code page is then.
    checks_.dictionaryWords.push_back(codePage_.ToUtf8(word));
    CheckReferenceAnew();
}

void TableDocument::TakeReference(std::unique_ptr<murvo::exchange::ReferenceTable> reference) {
    if (reference) {
        reference->SetCheckOptions(checkOptions_);
        reference->PairWith(table_);
    }
    // The project's states are keyed by the reference's rows.
    CloseProject();
    // Waits for a running build, which reads the old reference's table, before that reference is
    // let go.
    ForgetSuggestionIndex();
    // The one open goes once the views have let go of it.
    const std::unique_ptr<murvo::exchange::ReferenceTable> closed = std::exchange(reference_, std::move(reference));
    if (reference_) {
        try {
            // The build reads the reference's table from another thread, so the reference must
            // stay alive until it ends.
            suggestionIndexBuild_ = std::async(std::launch::async, [&sources = reference_->Table()] {
                return std::make_unique<murvo::exchange::SuggestionIndex>(sources);
            });
        } catch (const std::system_error&) {
            // Without a thread of its own, the index is made when the suggestions are first asked for.
            suggestionIndexBuild_ = {};
        }
    }
    emit referenceChanged();
}

void TableDocument::CloseReference() { TakeReference(nullptr); }

void TableDocument::ForgetSuggestionIndex() {
    if (suggestionIndexBuild_.valid()) suggestionIndexBuild_.wait();
    suggestionIndexBuild_ = {};
    suggestionIndex_.reset();
}

const murvo::exchange::SuggestionIndex* TableDocument::SuggestionIndex() {
    if (!reference_) return nullptr;
    try {
        // Waits if the build still runs, and throws here what the build threw. The future is spent
        // after this, so later calls use the index kept.
        if (suggestionIndexBuild_.valid()) suggestionIndex_ = suggestionIndexBuild_.get();
        if (!suggestionIndex_)
            suggestionIndex_ = std::make_unique<murvo::exchange::SuggestionIndex>(reference_->Table());
    } catch (const std::bad_alloc&) {
        // Callers get null when memory runs out. The next call tries again, on its own thread.
        suggestionIndex_.reset();
    }
    return suggestionIndex_.get();
}

void TableDocument::TableAboutToReset() { emit tableAboutToReset(); }

void TableDocument::TableReset() {
    Change change(*this);
    rowsRepaired_.clear();
    // Paired before the signal, so that views reading the rows on it find the new pairing.
    if (reference_) reference_->PairWith(table_);
    emit tableReset();
    // An empty table is still told as touched, as the range 0 to 0.
    Touch(0, std::max(table_.GetItemCount() - 1, 0), true);
}

void TableDocument::RowAboutToBeInserted(int row) { emit rowAboutToBeInserted(row); }

template <class Signal>
void TableDocument::TellRowChange(std::vector<int> repaired, Signal signal) {
    // The repaired rows can be read only while the signal runs; its listeners must take them then.
    rowsRepaired_ = std::move(repaired);
    signal();
    rowsRepaired_.clear();
}

void TableDocument::RowInserted(int row) {
    Change change(*this);
    TellRowChange(reference_ ? reference_->RowInserted(table_, row) : std::vector<int>(),
                  [&] { emit rowInserted(row); });
    // The rows behind the new one have moved, so the range runs to the end: inserting at 2 to make
    // 5 rows touches 2 to 4.
    Touch(row, std::max(table_.GetItemCount() - 1, row), true);
}

void TableDocument::RowAboutToBeRemoved(int row) { emit rowAboutToBeRemoved(row); }

void TableDocument::RowRemoved(int row) {
    Change change(*this);
    TellRowChange(reference_ ? reference_->RowRemoved(table_, row) : std::vector<int>(), [&] { emit rowRemoved(row); });
    // The count is not lowered by one, so the place the last row has left is included: removing
    // row 2 of 5 leaves 4 rows and touches 2 to 4.
    Touch(row, std::max(table_.GetItemCount(), row), true);
}

void TableDocument::RowChanged(int row, int column) {
    Change change(*this);
    TellRowChange(reference_ ? reference_->TextChanged(table_, row, column) : std::vector<int>(),
                  [&] { emit textChanged(row, column); });
    Touch(row, row, false);
}

void TableDocument::Touch(int first, int last, bool shifts) {
    // The range grows to span all touches of a change, with -1 for none so far.
    touchedFirst_ = touchedFirst_ == -1 ? first : std::min(touchedFirst_, first);
    touchedLast_ = std::max(touchedLast_, last);
    if (current_ < 0) return;
    // The current entry is tested against each touch, not the joined range: texts changed in rows
    // 2 and 5 give 2 to 5, yet a current row 3 counts as untouched. When rows shift, any current
    // row from `first` on is affected.
    if (shifts ? current_ >= first : (current_ >= first && current_ <= last)) currentTouched_ = true;
}

void TableDocument::Announce() {
    // All three are taken and reset before the first signal, so that edits made by a listener
    // gather a range of their own.
    const int first = std::exchange(touchedFirst_, -1);
    const int last = std::exchange(touchedLast_, -1);
    const bool current = std::exchange(currentTouched_, false);
    if (first != -1) emit rowsChanged(first, last);
    // current_ is read again, since a listener of rowsChanged may have changed it.
    if (current && current_ >= 0) emit entryChanged(current_);
}
