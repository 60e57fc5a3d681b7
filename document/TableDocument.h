// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open string table and everything about it that a window shows: the rows, the current
// entry, the undo steps and the unsaved-changes mark, the file and its format, the code page
// the texts show through, and the reference table with its suggestions' index. Every change
// goes through it and is announced once it is complete, with the rows it touched, so that each
// view (the list, the boxes, Advanced Edit, the title) follows the table instead of keeping a
// copy that can go stale. No widget lives here.
#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "CodePage.h"
#include "FileStamp.h"
#include "Glossary.h"
#include "LengthLimits.h"
#include "MemoryChecks.h"
#include "PlacedRows.h"
#include "Project.h"
#include "QualityChecks.h"
#include "ReferenceTable.h"
#include "Spelling.h"
#include "Status.h"
#include "StringTable.h"
#include "Suggestions.h"
#include "TextChanges.h"
#include "WorkFile.h"

namespace undo {
class TableStep;
}

// The checks beside the codes' that the reference's pairs are checked with, and the spelling
// of the translation. Words are in UTF-8, so that they outlast a change of code page.
struct CheckChoice {
    murvo::exchange::QualityCheckSet checks;
    // Words that may stay as in the source (names), for the unchanged check.
    std::vector<std::string> mayStay;
    // Empty for no spell checking.
    std::string spellingLanguage;
    // The user's own words, taken as correct.
    std::vector<std::string> dictionaryWords;

    bool operator==(const CheckChoice&) const = default;
};

// Which entry the window's boxes hold, and the row the list's selection mark is on (the row
// that Advanced Edit and Delete act on); the two differ only between a move and its taking.
struct CurrentEntry {
    int selectionMark = -1;
    int selected = -1;
};

class TableDocument final : public QObject, private murvo::TableListener {
    Q_OBJECT
public:
    TableDocument();
    ~TableDocument() override;
    TableDocument(const TableDocument&) = delete;
    TableDocument& operator=(const TableDocument&) = delete;

    // The rows, to read; changes go through the functions below.
    const murvo::StringTable& Table() const { return table_; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(table_.GetItemCount()); }
    std::string Text(int row, int column) const { return table_.GetItemText(row, column); }

    // The changes a command makes, with the results the table gives for rows that do not exist.
    int InsertItem(int row, std::string_view id);
    bool SetItemText(int row, int column, std::string_view text);
    // Both texts of a row in one change, so that the boxes hear of it once.
    bool SetTexts(int row, std::string_view id, std::string_view value);
    bool SetCheck(int row, bool checked);
    bool DeleteItem(int row);
    std::size_t DeleteCheckedItems(std::size_t limit);
    bool InsertRows(const murvo::PlacedRows& rows);
    bool DeleteRows(std::span<const int> positions);
    // Puts the kept texts back and keeps the ones they replace (see TextChanges::SwapWith);
    // many changes are heard as one reset.
    void SwapTexts(murvo::TextChanges& changes);
    // A command that works on the rows itself (Replace, Import Translations): its changes are
    // announced when it returns, or throws.
    void Edit(const std::function<void(murvo::StringTable&)>& change);
    // A table read anew by `fill` in place of this one: on success no entry is current, no
    // step is left to undo and nothing is unsaved; a failure leaves everything as it was.
    murvo::Status Load(const std::function<murvo::Status(murvo::StringTable&)>& fill);

    // The current entry: the one the boxes show, -1 for none.
    int Current() const { return current_; }
    int SelectionMark() const { return selectionMark_; }
    // The list's mark moved (a click, a key); the boxes follow only when the entry is taken.
    void SetSelectionMark(int row) { selectionMark_ = row; }
    // Takes `row` into the boxes (-1: none), even when it is current already.
    void SetCurrent(int row);
    // Marks `row`, takes it and asks the views to show it: the one way a command (a search
    // hit, a problem, a check result) makes a row current.
    void MakeCurrent(int row);
    CurrentEntry CurrentEntryNow() const { return {selectionMark_, current_}; }
    // Puts the mark and the current entry back as they were (after an undo or redo), shown.
    void TakeCurrentEntry(const CurrentEntry& entry);

    // Every change to the table is one step of the undo stack; its clean state is the table
    // as last loaded or saved.
    QUndoStack& UndoStack() { return undoStack_; }
    const QUndoStack& UndoStack() const { return undoStack_; }
    // Pushes the step of a command that has just made its change; the stack owns it.
    void PushStep(undo::TableStep* step);
    // One step named `name` for texts a command has just replaced, each with its text from
    // before; the current entry before the command is taken back on undo.
    void PushTextsChanged(const QString& name, murvo::TextChanges changes);
    void PushTextsChanged(const QString& name, murvo::TextChanges changes, CurrentEntry before);
    bool IsModified() const { return modified_; }
    void SetModified(bool modified);
    // A change made outside the undo stack: the steps before it no longer fit the table.
    void MarkModified();

    // The file the table came from or was last saved to (empty while there is none), and
    // whether it is a game file: Save to Current File and the unsaved-changes question save so.
    const std::string& File() const { return file_; }
    bool IsGameFormat() const { return gameFormat_; }
    // The private work file every open and save of the table passes through.
    EditorWorkFile& Work() { return workFile_; }
    void SetFile(const std::string& path, bool gameFormat);
    // The file as it was on disk when it was taken as the document's file, after a load or a
    // save: another program's change shows as a different stamp. None while there is no file
    // or it was not there.
    const std::optional<murvo::FileStamp>& DiskStamp() const { return diskStamp_; }
    // After the document's file was read or written again.
    void TakeDiskStamp() { diskStamp_ = murvo::StampOf(file_); }
    // The file as it was before a read of it began.
    void SetDiskStamp(const std::optional<murvo::FileStamp>& stamp) { diskStamp_ = stamp; }
    // A new table (File > New) is "Untitled" until it is saved to a file or another is opened.
    bool IsUntitled() const { return untitled_; }
    void SetUntitled();

    // The code page the table's bytes show through and typed characters are read back through.
    const murvo::exchange::CodePage& CodePage() const { return codePage_; }
    void SetCodePage(const murvo::exchange::CodePage& codePage);

    // The source-language table shown beside this one, read only; null while none is open.
    murvo::exchange::ReferenceTable* Reference() const { return reference_.get(); }
    // Pairs `reference` with the table and takes it in place of the one open, then starts
    // making its suggestions' index on a thread of its own, so that the first Advanced Edit
    // need not wait for it. Running out of memory while pairing leaves the one open.
    void TakeReference(std::unique_ptr<murvo::exchange::ReferenceTable> reference);
    void CloseReference();
    // The reference follows every change to the table before the views hear of it. While a
    // single row's change is told: the other rows whose pair or state it changed.
    const std::vector<int>& RowsRepaired() const { return rowsRepaired_; }
    // The index of the reference's texts: the one made on the side (waited for if need be),
    // else one made now; null when there was not memory enough, so that the entry is edited
    // without suggestions.
    const murvo::exchange::SuggestionIndex* SuggestionIndex();

    // The checks and the spelling chosen, kept through changes of code page and reference; the
    // reference's rows are checked anew. A spelling language without a dictionary fails with the
    // message naming the package to install, the other checks taken all the same.
    murvo::Status SetChecks(CheckChoice choice);
    const CheckChoice& Checks() const { return checks_; }
    // What a reference's pairs are checked with now; set on a new reference before it is paired.
    const murvo::exchange::CheckOptions& CheckOptions() const { return checkOptions_; }
    // The spell checker of the chosen language, in the code page; null when none is chosen.
    std::shared_ptr<murvo::exchange::SpellChecker> SpellChecker() const { return spelling_; }
    // Takes a word (in the code page's bytes) as correct from now on, and checks the rows anew.
    void AddSpellingWord(std::string_view word);

    // The translation project open over this table and its reference (review states, notes,
    // limits); null while none is (DocumentProject.cpp). It is closed with the reference and
    // when another table is loaded.
    murvo::project::Project* Project() const { return project_.get(); }
    // Pairs `project` with the table and the reference as they are now.
    murvo::Status ReconcileProject(murvo::project::Project& project, murvo::project::ReconcileReport& report) const;
    // Takes a project reconciled with the table and the reference open now, and the glossary
    // of its languages (DocumentGlossary.cpp); a glossary that cannot be read is told, the
    // project taken all the same.
    murvo::Status TakeProject(std::unique_ptr<murvo::project::Project> project);
    void CloseProject();
    // The review state of a table row, its reference entry's; none without a project or a pair.
    std::optional<murvo::exchange::ReviewState> ReviewStateOf(int row) const;
    const std::string& NoteOf(int row) const;
    // Writes a row's state (an approval keeps its texts as they are now) or note to the project
    // at once; a row without a pair is refused.
    murvo::Status SetReviewState(int row, murvo::exchange::ReviewState state);
    murvo::Status SetNote(int row, std::string note);
    // Takes a row's Value as typed in the translation pane and, with a project, its review
    // state and note, as one undo step (none when nothing changes). No state keeps the one the
    // Value leaves (an untranslated entry given a text is a draft). Without a project only the
    // Value is taken; a failed write of the project keeps the Value's step and says why.
    murvo::Status ApplyReviewed(int row, std::string_view value, std::optional<murvo::exchange::ReviewState> state,
                                std::string note);
    // The approved rows that the change being made drafted by typing over them, for its step
    // to approve again when it is undone (with their texts back); emptied at each step.
    std::vector<int> TakeDraftedRows();
    // Drafts the approved rows whose Values `changes` changed in a batch, which tells no row on
    // its own.
    void DraftEditedEntries(const murvo::TextChanges& changes);
    void ApproveAgain(std::span<const int> rows);
    // Writes a row's state and note back as an undo or redo step had them; a failed write is
    // told through projectWriteFailed, since the step cannot fail.
    void RestoreReview(int row, murvo::exchange::ReviewState state, const std::string& note);
    // How `translation`, typed for a table row, measures against the project's limits (pixels
    // only with a `width` to measure them); none without a project or a pair.
    std::vector<murvo::project::LimitFigure> LimitsOf(int row, std::string_view translation,
                                                      const murvo::project::TextWidth* width) const;
    // Gives the units of a catalog of the table and the reference their notes and states, as
    // murvo export --project does; nothing without a project.
    void AnnotateCatalog(murvo::exchange::Catalog& catalog) const;
    // Takes the notes and states of an imported catalog into the project, the table holding its
    // translations already; `changed` receives how many entries changed. Call it inside Edit, so
    // that the views hear of the states with the texts.
    murvo::Status ImportReview(const murvo::exchange::Catalog& catalog, std::size_t& changed);
    // Writes the project's growth and length limits to its file, and takes them at once.
    murvo::Status SetProjectLimits(std::optional<double> maxGrowth, std::vector<murvo::project::LengthLimit> limits);

    // The glossary of the open project's languages, empty without one. Its terms that a
    // translated entry's translation lacks are problems of the entry.
    const murvo::memory::Glossary& ProjectGlossary() const { return glossary_; }
    // Merges `read` (a TBX or CSV file's terms) into the project's glossary and keeps it there.
    murvo::Status MergeIntoGlossary(const murvo::memory::Glossary& read, murvo::memory::GlossaryMerge& counts);
    // The glossary's terms found in a table row's source, in the source's order, each once.
    std::vector<murvo::memory::Term> TermsIn(int row) const;
    // Sets the project's languages, and takes the glossary of the new pair.
    murvo::Status SetProjectLanguages(const std::string& source, const std::string& target);

signals:
    // Each change to the rows as it happens, for the list's model (a batch as one reset).
    void tableAboutToReset();
    void tableReset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void textChanged(int row, int column);
    // Once a change is complete: the rows from `first` to `last` may hold other texts, check
    // marks or entries than before.
    void rowsChanged(int first, int last);
    // The current entry's texts may have changed (or another entry took its index).
    void entryChanged(int row);
    // Another entry (or none, -1) was taken into the boxes.
    void currentChanged(int row);
    // A command made `row` current: the list selects it and brings it into sight.
    void entryRevealed(int row);
    void modifiedChanged(bool modified);
    void fileChanged();
    void codePageChanged();
    // A reference was opened or closed.
    void referenceChanged();
    // A project was opened or closed.
    void projectChanged();
    // The review state or the note of a table row changed.
    void reviewChanged(int row);
    // The project's limits changed: every entry's figures may differ.
    void projectLimitsChanged();
    // An undo or redo could not write a state or note to the project: the message says why.
    void projectWriteFailed(const QString& message);
    // The glossary or the project's languages changed.
    void glossaryChanged();

private:
    // Holds back rowsChanged and entryChanged until the outermost change is complete.
    class Change;

    void TableAboutToReset() override;
    void TableReset() override;
    void RowAboutToBeInserted(int row) override;
    void RowInserted(int row) override;
    void RowAboutToBeRemoved(int row) override;
    void RowRemoved(int row) override;
    void RowChanged(int row, int column) override;
    // Rows `first` to `last` changed; an entry at or after the current one's index moved.
    void Touch(int first, int last, bool shifts);
    void Announce();
    void ForgetSuggestionIndex();
    // A Value typed over an approved translation makes it a draft again.
    void DraftEditedEntry(int row, int column);
    // The state a row is left in by a Value applied without one: as it is now (an approved
    // entry typed over is a draft already), and a draft once a text was typed over nothing.
    murvo::exchange::ReviewState TakenState(int row, bool textTyped) const;
    // Writes the state, and the note when it differs.
    murvo::Status WriteReview(int row, murvo::exchange::ReviewState state, const std::string& note);
    // The table differs from the one saved when a step between the saved one and now changed
    // its rows; steps that changed only review states leave it as saved.
    void FollowUndoStack();
    // Makes the checkers for the choice and the code page; the spelling's failure, if any.
    murvo::Status MakeCheckers();
    // The reference's rows checked again with the options now, heard as one reset.
    void CheckReferenceAnew();
    // Takes `glossary` as the project's, checking the rows anew when its terms changed; the
    // caller tells the views.
    void TakeGlossary(murvo::memory::Glossary glossary);
    // Tells the views of a change to one row, after the reference has followed it.
    template <class Signal>
    void TellRowChange(std::vector<int> repaired, Signal signal);

    murvo::StringTable table_;
    int selectionMark_ = -1;
    int current_ = -1;
    QUndoStack undoStack_;
    bool modified_ = false;
    std::string file_;
    bool gameFormat_ = false;
    bool untitled_ = false;
    std::optional<murvo::FileStamp> diskStamp_;
    EditorWorkFile workFile_;
    murvo::exchange::CodePage codePage_;
    std::unique_ptr<murvo::exchange::ReferenceTable> reference_;
    std::vector<int> rowsRepaired_;
    std::unique_ptr<murvo::exchange::SuggestionIndex> suggestionIndex_;
    // Declared after reference_, whose table it reads, so that it is waited for before that goes.
    std::future<std::unique_ptr<murvo::exchange::SuggestionIndex>> suggestionIndexBuild_;
    // Declared after reference_, whose table its states are keyed by.
    std::unique_ptr<murvo::project::Project> project_;

    CheckChoice checks_;
    std::unique_ptr<murvo::exchange::QualityChecker> quality_;
    std::shared_ptr<murvo::exchange::SpellChecker> spelling_;
    murvo::exchange::CheckOptions checkOptions_;
    murvo::memory::Glossary glossary_;
    std::unique_ptr<murvo::memory::GlossaryCheck> glossaryCheck_;

    // See TakeDraftedRows.
    std::vector<int> draftedRows_;
    int changeDepth_ = 0;
    int touchedFirst_ = -1;
    int touchedLast_ = -1;
    bool currentTouched_ = false;
};
