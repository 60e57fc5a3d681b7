// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The project file itself: one SQLite database (WAL, its schema in `PRAGMA user_version`), open
// for writing in one process at a time. Each write is one transaction, so that a state the
// editor showed survives the editor being killed.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Catalog.h"
#include "Glossary.h"
#include "Status.h"

struct sqlite3;
struct sqlite3_stmt;

namespace murvo::project {

using exchange::ReviewState;

// The schema this build reads and writes; a file of an older one is brought up to it when it is
// opened for writing (2 added the glossary).
inline constexpr int kSchemaVersion = 2;
// How many key ranges the entries are kept in, the most an opening reads side by side.
inline constexpr std::size_t kEntryParts = 16;

struct LengthLimit {
    // The IDs it holds for: a glob where `*` stands for any bytes and `?` for one.
    std::string pattern;
    std::optional<std::uint32_t> bytes;
    // Lines as the game breaks them: at each `^` and each line feed.
    std::optional<std::uint32_t> lines;
    // The widest line in pixels, in `font` at `fontSize` points.
    std::optional<std::uint32_t> pixels;
    std::string font;
    double fontSize = 0;

    bool operator==(const LengthLimit&) const = default;
};

struct ProjectSettings {
    // The tables' paths as given (UTF-8); a relative one is taken from the project's folder.
    std::string sourceTable;
    std::string translationTable;
    std::string codePage = "windows-1252";
    // The tables' languages ("en", "de"), which the memory's suggestions and the glossary are
    // kept by; an empty target is not known yet.
    std::string sourceLanguage = "en";
    std::string targetLanguage;
    // The longest a translation may grow, as a multiple of its source's length.
    std::optional<double> maxGrowth;
    std::vector<LengthLimit> limits;
    // The usual checks the project runs, as `murvo check --checks` names them ("numbers,urls");
    // empty for none.
    std::string checks;
    // The language whose dictionary checks the spelling ("de_DE"); empty for none.
    std::string spellingLanguage;
    // In UTF-8: the words that may stay as in the source (names), and the project's own words
    // that the dictionary takes as correct.
    std::vector<std::string> mayStay;
    std::vector<std::string> dictionaryWords;

    bool operator==(const ProjectSettings&) const = default;
};

// One entry's row: what the file keeps of an entry of the source table, by ID and occurrence.
// The texts are views of the row being read, valid during the call that is given them.
struct StoredEntry {
    std::string_view id;
    std::uint32_t occurrence = 0;
    ReviewState state = ReviewState::kUntranslated;
    std::string_view note;
    // Hashes of the texts when the entry was approved (0 when it never was), to see on opening
    // whether either changed since.
    std::uint64_t approvedSource = 0;
    std::uint64_t approvedTranslation = 0;
};

// A write of one entry: its state and note, and when it is approved now, the texts approved
// (without them the last approval's are kept).
struct EntryWrite {
    std::string_view id;
    std::uint32_t occurrence = 0;
    ReviewState state = ReviewState::kUntranslated;
    std::string_view note;
    std::optional<std::string_view> approvedSource;
    std::optional<std::string_view> approvedTranslation;
};

// The hash the file keeps of an approved text (never 0).
std::uint64_t TextHash(std::string_view text);

class ProjectFile {
public:
    enum class Access { kReadOnly, kReadWrite };

    // Makes a new project file at `file` with `settings`, in place of one that may be there and
    // is not open elsewhere; the file appears whole or not at all.
    static Status Create(const std::filesystem::path& file, const ProjectSettings& settings);
    // Opens a project file; a read-write open is refused while another holds it so, and a file
    // that is cut short, of a newer schema or not a project is refused, the message naming it.
    static Status Open(const std::filesystem::path& file, Access access, std::unique_ptr<ProjectFile>& opened);
    ~ProjectFile();
    ProjectFile(const ProjectFile&) = delete;
    ProjectFile& operator=(const ProjectFile&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    bool Writable() const { return writable_; }
    const ProjectSettings& Settings() const { return settings_; }
    Status SaveSettings(const ProjectSettings& settings);

    // The glossary of a language pair, its terms in the order they were kept; empty when the
    // project has none for the pair.
    Status ReadGlossary(const std::string& sourceLanguage, const std::string& targetLanguage,
                        memory::Glossary& glossary);
    // Keeps `glossary` as its language pair's, in place of what the pair had, in one transaction.
    Status SaveGlossary(const memory::Glossary& glossary);

    // Every stored entry, in no particular order, read in `parts` parts side by side and
    // handed over a few hundred at a time: `each` is called with the part's number, from that
    // part's thread, with entries whose texts are valid during the call. Stops with the
    // failure if the file fails.
    using EntryBatch = std::function<void(std::size_t part, std::span<const StoredEntry> entries)>;
    Status ReadEntries(const EntryBatch& each, std::size_t parts = 1);
    // Whether each commit also waits for the disk (SQLite's synchronous FULL) rather than for
    // the system only (NORMAL, as opened): for measuring what that costs.
    Status SetCommitsWaitForDisk(bool wait);
    // The writes and the removals in one transaction: all of them or none.
    Status Write(std::span<const EntryWrite> writes,
                 std::span<const std::pair<std::string, std::uint32_t>> removals = {});

private:
    ProjectFile() = default;
    Status Execute(const char* sql);
    Status Failed(const char* doing) const;
    Status ReadSettings();
    // Brings a file of an older schema up to this one, in one transaction.
    Status Migrate(std::int64_t from);
    Status Prepare(sqlite3_stmt*& statement, const char* sql);
    Status ReadPart(sqlite3* db, std::size_t first, std::size_t end,
                    const std::function<void(std::span<const StoredEntry>)>& each) const;

    std::filesystem::path path_;
    std::string shownName_;
    sqlite3* db_ = nullptr;
    int lockFd_ = -1;
    bool writable_ = false;
    std::int64_t schema_ = kSchemaVersion;
    ProjectSettings settings_;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* approve_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    sqlite3_stmt* removeApproval_ = nullptr;
};

}  // namespace murvo::project
