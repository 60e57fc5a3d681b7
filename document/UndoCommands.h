// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The steps of the document's undo stack. Each command makes its change first and then pushes
// a step that knows only what changed, so that undoing it puts back exactly that and redoing it
// makes the change again; the step then makes current the entry it was made at, which every
// view follows.
#include <QString>
#include <QUndoCommand>
#include <string>
#include <vector>

#include "PlacedRows.h"
#include "TableDocument.h"
#include "TextChanges.h"

namespace undo {

using ::CurrentEntry;

// Texts as they were before a change; the table holds the texts after it.
using murvo::TextChange;
using murvo::TextChanges;

// Both texts of a row as they are now, as the changes a command writing that row makes.
std::vector<TextChange> TextsOfRow(const TableDocument& document, int row);

// What every step shares: the current entry before and after the command, taken into the
// boxes after each undo and redo, and a first redo that does nothing, since the command has
// already made its change when its step is pushed.
class TableStep : public QUndoCommand {
public:
    TableStep(TableDocument& document, const QString& text, CurrentEntry before);
    void undo() final;
    void redo() final;
    // Whether the step changes the table's rows; one that changes only what the project keeps
    // leaves the table as saved.
    virtual bool ChangesTable() const { return true; }
    // The approved rows the command drafted by typing over them, approved again on undo.
    void TakeDrafted(std::vector<int> rows) { drafted_ = std::move(rows); }

protected:
    virtual void Revert() = 0;
    virtual void Replay() = 0;
    TableDocument& document_;

private:
    CurrentEntry before_;
    CurrentEntry after_;
    std::vector<int> drafted_;
    bool pushed_ = false;
};

// Texts that a command replaced (Apply, Advanced, Replace All, Import Translations); each
// undo and redo swaps the kept texts with the table's.
class TextsChangedStep final : public TableStep {
public:
    TextsChangedStep(TableDocument& document, const QString& text, TextChanges changes, CurrentEntry before);

private:
    void Revert() override { Swap(); }
    void Replay() override { Swap(); }
    // Undoes the changes, or makes them again after an undo: each swap leaves the kept texts
    // in the order the next one needs.
    void Swap();

    TextChanges changes_;
};

// What the project keeps of an entry: its review state and note.
struct Review {
    murvo::exchange::ReviewState state = murvo::exchange::ReviewState::kUntranslated;
    std::string note;
};

// An entry taken from the translation pane: its Value, when it changed, with its review state
// and note, as one step. Undoing puts back the Value and then the state and note from before,
// so that an approval from before holds the Value it approved; each is written to the project
// as any change of state is.
class ReviewedStep final : public TableStep {
public:
    ReviewedStep(TableDocument& document, const QString& text, TextChanges changes, int row, Review before,
                 Review after, CurrentEntry current);
    bool ChangesTable() const override { return !changes_.empty(); }

private:
    void Revert() override;
    void Replay() override;
    void Swap();

    TextChanges changes_;
    int row_;
    Review before_;
    Review after_;
};

// The name of the pane's step for taking an entry in `state`: "Approve", "Apply as Draft".
QString ReviewStepName(murvo::exchange::ReviewState state);

// Rows that Delete removed, with their positions; undoing puts them back in one pass.
class RowsRemovedStep final : public TableStep {
public:
    RowsRemovedStep(TableDocument& document, murvo::PlacedRows rows, CurrentEntry before);

private:
    void Revert() override;
    void Replay() override;

    murvo::PlacedRows rows_;
};

// The row that Add appended; undoing takes it out again, with whatever check mark it got.
class RowAddedStep final : public TableStep {
public:
    RowAddedStep(TableDocument& document, int row, CurrentEntry before);

private:
    void Revert() override;
    void Replay() override;

    int row_;
    murvo::PlacedRows taken_;
};

// The name of Delete's step: "Delete Entry", "Delete 3 Entries".
QString DeleteStepName(std::size_t rows);

}  // namespace undo
