// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A whole table from a game file or a line-pair text, and back into one: the one road for every
// table read whole (the editor's imports, a reference, a source to check against, the tool's
// inputs, standard input among them).
#include <cstdint>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>

#include "FileFormat.h"
#include "GameTableFile.h"
#include "MappedFile.h"
#include "Status.h"
#include "StringTable.h"
#include "TableTexts.h"

namespace murvo {

// Where a table is read from: a file by its path, or a stream (standard input) read as it
// comes, by the name messages give it.
struct TableInput {
    TableInput(const std::filesystem::path& path) : file(path), name(path.string()) {}  // NOLINT
    TableInput(const std::string& path) : TableInput(std::filesystem::path(path)) {}    // NOLINT
    TableInput(const char* path) : TableInput(std::filesystem::path(path)) {}           // NOLINT
    TableInput(std::istream& in, std::string shownName) : stream(&in), name(std::move(shownName)) {}

    std::filesystem::path file;
    std::istream* stream = nullptr;
    std::string name;
};

// What a read found that the rows do not show.
struct TableReadNotes {
    // A line-pair text's last line, which no entry took.
    bool linesLeftOut = false;
    // A game file's bytes after its Value block.
    std::uint64_t bytesAfterValueBlock = 0;
};

// A table read only to be read: a game file's texts where they lie in the mapped file, with no
// copy of them; a text, or a game file that cannot be mapped, as rows.
class ReadOnlyTable {
public:
    TableTexts Texts() const { return map_ ? TableTexts(inPlace_) : TableTexts(rows_); }
    // Makes rows of the texts, for what needs a StringTable; the mapped file is let go.
    Status HoldRows();
    // The rows, once HoldRows made them.
    const StringTable& Rows() const { return rows_; }
    // Fails when the mapped file was cut short since it was read: what was read of it past its
    // new end read as zeros, and is to be refused.
    Status StillWhole() const;

private:
    friend Status LoadTable(const TableInput& input, FileFormat format, ReadOnlyTable& table, TableReadNotes* notes);

    std::string name_;
    std::optional<MappedFile> map_;
    GameFileConverter converter_;
    GameFileTexts inPlace_;
    StringTable rows_;
};

// Reads `input` in `format` in place of `table`'s rows; `table` stays as it was on failure, and
// the message names the file and the reason. `notes`, when given, receives what the rows do
// not show.
Status LoadTable(const TableInput& input, FileFormat format, StringTable& table, TableReadNotes* notes = nullptr);
// The same into a table that is only read, over a fresh ReadOnlyTable.
Status LoadTable(const TableInput& input, FileFormat format, ReadOnlyTable& table, TableReadNotes* notes = nullptr);

// LoadTable for a file a user chose in a window, in the format its name tells (a line-pair text
// when it tells none): a FIFO or a device is refused, since its read would wait for a writer,
// and running out of memory comes back as a message.
Status LoadChosenTable(const std::string& file, StringTable& table, bool* linesLeftOut = nullptr);

// Writes every row of `table` to `file` in `format`, atomically.
Status SaveTable(const std::filesystem::path& file, FileFormat format, const StringTable& table);

}  // namespace murvo

// The exchange commands name them as theirs.
namespace murvo::exchange {
using murvo::LoadChosenTable;
using murvo::LoadTable;
using murvo::SaveTable;
}  // namespace murvo::exchange
