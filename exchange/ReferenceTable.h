// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A table of the source language held beside the table being translated, read only. Its
// entries pair with the table's by ID and occurrence, as the check pairs them, so that each
// row of the table knows the source text it translates, whether it is translated and whether
// the check finds problems in it. The pairing follows the table's changes row by row: a
// changed Value is checked again alone, and a changed, added or removed ID moves only the pairs
// of the rows that hold that ID after it, found through the reference's rows of the ID.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "RowsById.h"
#include "StringTable.h"
#include "TableCheck.h"

namespace murvo::exchange {

class ReferenceTable {
public:
    // Takes the rows of a loaded reference; `file` is where they came from.
    ReferenceTable(StringTable&& rows, std::filesystem::path file);
    // The rows by ID point into the rows held here.
    ReferenceTable(const ReferenceTable&) = delete;
    ReferenceTable& operator=(const ReferenceTable&) = delete;

    const StringTable& Table() const { return rows_; }
    const std::filesystem::path& File() const { return file_; }
    const RowsById& Rows() const { return *rowsById_; }

    // Pairs every row of `table` anew and checks every pair: after a load, or when rows came
    // and went in one batch.
    void PairWith(const StringTable& table);
    // The options the pairs are checked with from the next PairWith on (the usual checks, the
    // spelling). What they point to must outlive their use here.
    void SetCheckOptions(const CheckOptions& options) { options_ = options; }
    const CheckOptions& Options() const { return options_; }
    // The reference row that a row of the paired table translates, or -1 when the reference
    // lacks its ID (or occurrence).
    int ReferenceRowOf(int tableRow) const;
    // The row of the paired table that translates a reference row, or -1.
    int TableRowOf(int referenceRow) const;
    // A reference row's Value.
    std::string_view ValueOf(int referenceRow) const {
        return rows_.PeekItemText(referenceRow, StringTable::kValueColumn);
    }

    // The table's changes, told after they are made. Each returns the table rows whose pairing
    // or check result changed (the changed row among them when it did).
    std::vector<int> TextChanged(const StringTable& table, int row, int column);
    std::vector<int> RowInserted(const StringTable& table, int row);
    std::vector<int> RowRemoved(const StringTable& table, int row);

    // Whether a table row counts as translated: paired, and IsTranslated by its source.
    bool IsRowTranslated(int tableRow) const { return (StateOf(tableRow) & kTranslated) != 0; }
    // Whether the check finds a problem in the row, or the reference lacks its ID.
    bool HasProblems(int tableRow) const { return (StateOf(tableRow) & kProblems) != 0; }
    // The row's problems as phrases ("not in the reference", "colour codes differ: ...").
    std::vector<std::string> ProblemsOf(const StringTable& table, int tableRow) const;

    // How many reference entries the table translates, and how many rows have problems.
    std::size_t TranslatedCount() const { return translated_; }
    std::size_t EntryCount() const { return static_cast<std::size_t>(rows_.GetItemCount()); }
    std::size_t ProblemRowCount() const { return problemRows_; }

private:
    using State = std::uint8_t;
    static constexpr State kTranslated = 1;
    static constexpr State kChecked = 2;  // the check found a problem
    static constexpr State kUnpaired = 4;
    // With the consistency check: its source is translated otherwise elsewhere, or its
    // translation stands for another source.
    static constexpr State kInconsistent = 8;
    static constexpr State kProblems = kChecked | kUnpaired | kInconsistent;

    // A translated row's texts as the consistency counts them, by hash; zero for a row it
    // leaves out (untranslated, unpaired, or the check not asked for).
    struct TextKeys {
        std::uint64_t source = 0;
        std::uint64_t translation = 0;
        bool operator==(const TextKeys&) const = default;
    };
    struct TextKeysHash {
        std::size_t operator()(const TextKeys& keys) const {
            return static_cast<std::size_t>(keys.source * 0x9e3779b97f4a7c15ull ^ keys.translation);
        }
    };
    TextKeys KeysFor(const StringTable& table, int tableRow) const;
    // Counts `keys` in (+1) or out (-1), adding the texts whose rows' consistency that turns.
    void CountKeys(const TextKeys& keys, int by, std::vector<std::uint64_t>& sources,
                   std::vector<std::uint64_t>& translations);
    bool Inconsistent(int tableRow) const;
    // Takes the rows' texts anew; adds every row whose consistency may have turned to `changed`.
    void Rekey(const StringTable& table, const std::vector<int>& rows, std::vector<int>& changed);
    // Adds the rows that hold one of the texts to `changed`.
    void RowsOfTexts(const std::vector<std::uint64_t>& sources, const std::vector<std::uint64_t>& translations,
                     std::vector<int>& changed) const;
    // The IDs of the other rows of the same source (or translation) whose other text differs.
    std::string OthersOf(const StringTable& table, int tableRow, bool sameSource) const;
    void BuildConsistency(const StringTable& table);

    State StateOf(int tableRow) const {
        return tableRow >= 0 && static_cast<std::size_t>(tableRow) < states_.size()
                   ? states_[static_cast<std::size_t>(tableRow)]
                   : State{0};
    }
    // The state a row has with its pair as it is now.
    State StateFor(const StringTable& table, int tableRow) const;
    // Sets a row's state, keeping the counts; true when it changed.
    bool SetState(int tableRow, State state);
    void Count(State state, int by);
    void PairRows(int tableRow, int referenceRow);
    // Pairs `tableRow`, which has no pair, with its occurrence of its ID: each later row of the ID
    // moves to the next occurrence, and the last loses its pair when the reference has no more.
    // Adds the rows whose pair changed to `changed`, in table order.
    void TakeOccurrence(const StringTable& table, int tableRow, std::vector<int>& changed);
    // `referenceRow`, let go by the row at `from` (removed, or given another ID), passes to the
    // next row of its ID, whose pair passes on in turn; the ID's last occurrence goes to the first
    // row of the ID beyond the reference's count. Adds the rows whose pair changed to `changed`.
    void PassOn(const StringTable& table, int referenceRow, int from, std::vector<int>& changed);
    // Sets the state of each row in `rows` from its pair as it is now.
    void Restate(const StringTable& table, const std::vector<int>& rows);

    StringTable rows_;
    std::filesystem::path file_;
    std::unique_ptr<RowsById> rowsById_;
    std::vector<int> referenceRowOf_;
    std::vector<int> tableRowOf_;
    std::vector<State> states_;
    std::vector<TextKeys> keys_;
    std::unordered_map<TextKeys, std::uint32_t, TextKeysHash> pairCounts_;
    // How many different translations each source has, and sources each translation.
    std::unordered_map<std::uint64_t, std::uint32_t> translationsOfSource_;
    std::unordered_map<std::uint64_t, std::uint32_t> sourcesOfTranslation_;
    // For the IDs of which the table may hold more rows than the reference, by their first
    // reference row: how many more, never fewer than there are. An ID not here has no row
    // beyond the reference's, so a pair let go needs no search of the table for one.
    std::unordered_map<int, std::size_t> beyondReference_;
    std::size_t translated_ = 0;
    std::size_t problemRows_ = 0;
    CheckOptions options_;
};

// The problem of a table row whose ID the reference lacks.
inline constexpr const char* kNotInReference = "not in the reference";

}  // namespace murvo::exchange
