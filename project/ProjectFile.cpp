// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProjectFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <utility>

#include "FileMessages.h"
#include "Parts.h"

namespace murvo::project {

namespace {

namespace fs = std::filesystem;

// "MVPR": tells our files from other programs' SQLite databases.
constexpr int kApplicationId = 0x4D565052;

// The layout of schema 1, which BuildNew runs before the migrations; a later change of the layout
// goes into kMigrations, since files that exist already never run this text again. The settings'
// value column has no type, so that it holds both texts and the growth figure. WITHOUT ROWID keeps
// the rows in the order of their primary key, and as that of entries begins with the part, a range
// of parts is one stretch of the table.
constexpr const char* kSchema =
    "CREATE TABLE settings(name TEXT PRIMARY KEY, value) WITHOUT ROWID;"
    "CREATE TABLE limits(position INTEGER PRIMARY KEY, pattern TEXT NOT NULL, bytes INTEGER, lines INTEGER,"
    " pixels INTEGER, font TEXT NOT NULL DEFAULT '', font_size REAL NOT NULL DEFAULT 0);"
    // Only the entries a translator gave a state or a note have a row; the approved texts'
    // hashes are here and the texts themselves apart, so that opening reads a narrow table.
    // `part` spreads the entries over kEntryParts key ranges that opening reads side by side.
    "CREATE TABLE entries(part INTEGER NOT NULL, id BLOB NOT NULL, occurrence INTEGER NOT NULL,"
    " state INTEGER NOT NULL, note TEXT NOT NULL DEFAULT '', approved_source_hash INTEGER NOT NULL DEFAULT 0,"
    " approved_translation_hash INTEGER NOT NULL DEFAULT 0, PRIMARY KEY(part, id, occurrence)) WITHOUT ROWID;"
    "CREATE TABLE approvals(id BLOB NOT NULL, occurrence INTEGER NOT NULL, source BLOB NOT NULL,"
    " translation BLOB NOT NULL, PRIMARY KEY(id, occurrence)) WITHOUT ROWID;";

// What each schema adds to the one before it, from version 2 on: a new file is made by the
// first schema and these, an older file brought up by those it lacks.
constexpr const char* kMigrations[] = {
    "CREATE TABLE glossary(source_language TEXT NOT NULL, target_language TEXT NOT NULL, position INTEGER NOT NULL,"
    " term TEXT NOT NULL, translation TEXT NOT NULL, note TEXT NOT NULL, case_sensitive INTEGER NOT NULL,"
    " do_not_translate INTEGER NOT NULL, PRIMARY KEY(source_language, target_language, position)) WITHOUT ROWID;",
};
// One migration stands for each version after the first: with the single one above the version
// must be 2. Raising the version without adding its migration, or the reverse, does not compile.
static_assert(std::size(kMigrations) == kSchemaVersion - 1);

// Hash 0 stands for "nothing approved by this write", which works because TextHash never returns
// 0. State and note have no such escape: both are overwritten, so a write must carry the note that
// is to stay.
constexpr const char* kUpsert =
    "INSERT INTO entries(id, occurrence, state, note, approved_source_hash, approved_translation_hash, part)"
    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(part, id, occurrence) DO UPDATE SET state = excluded.state,"
    " note = excluded.note,"
    // A write that approves nothing keeps the hashes of the last approval.
    " approved_source_hash = CASE excluded.approved_source_hash WHEN 0 THEN approved_source_hash"
    " ELSE excluded.approved_source_hash END,"
    " approved_translation_hash = CASE excluded.approved_translation_hash WHEN 0 THEN approved_translation_hash"
    " ELSE excluded.approved_translation_hash END";
// Holds the last approval of an entry and no earlier ones. Write runs it in the same transaction
// as the upsert, so that the hashes in entries and the texts here belong together.
constexpr const char* kApprove =
    "INSERT INTO approvals(id, occurrence, source, translation) VALUES(?1, ?2, ?3, ?4)"
    " ON CONFLICT(id, occurrence) DO UPDATE SET source = excluded.source, translation = excluded.translation";
// The part leads the table's key, so naming it lets SQLite find the row directly. It is parameter
// 3 so that ID and occurrence have the same numbers here as in kRemoveApproval, and Write can bind
// both statements in one loop.
constexpr const char* kRemove = "DELETE FROM entries WHERE id = ?1 AND occurrence = ?2 AND part = ?3";
constexpr const char* kRemoveApproval = "DELETE FROM approvals WHERE id = ?1 AND occurrence = ?2";

// Finalizes its statement at the end of the scope, also on an early return; finalizing null does
// nothing. It must go before its connection is closed, because sqlite3_close refuses while
// statements remain. Do not copy it: both copies would finalize the same statement.
struct Statement {
    sqlite3_stmt* statement = nullptr;
    ~Statement() { sqlite3_finalize(statement); }
};

// SQLITE_STATIC makes no copy, so the bytes must stay in place until the statement has been
// stepped. SQLite binds a null pointer as NULL, which the NOT NULL columns would refuse.
void BindBlob(sqlite3_stmt* statement, int index, std::string_view bytes) {
    // An empty blob, not NULL, for an empty text.
    sqlite3_bind_blob(statement, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_STATIC);
}

// The view points into SQLite's own memory and ends with the next step, reset or finalize of the
// statement. SQLite gives a null pointer for NULL and for a blob of no bytes, and both come out as
// an empty view. The data is asked for before its size, since fetching it may convert the value
// and change its length.
std::string_view ColumnBytes(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    return data == nullptr ? std::string_view()
                           : std::string_view(static_cast<const char*>(data),
                                              static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

std::string ColumnText(sqlite3_stmt* statement, int column) { return std::string(ColumnBytes(statement, column)); }

// NULL becomes none, which differs from a stored 0: no limit is set, as against a limit of zero.
// BindCount is the way back.
std::optional<std::uint32_t> ColumnCount(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_NULL) return std::nullopt;
    return static_cast<std::uint32_t>(sqlite3_column_int64(statement, column));
}

void BindCount(sqlite3_stmt* statement, int index, const std::optional<std::uint32_t>& count) {
    if (count) sqlite3_bind_int64(statement, index, *count);
    else sqlite3_bind_null(statement, index);
}

// Takes up to four bytes, the highest first: 0x10 0x00 gives 0x10 << 8 | 0x00 = 4096.
std::uint32_t BigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[i];
    return value;
}

// What the first bytes of `fd`'s file tell: not a SQLite file at all, or one shorter than its
// header says (unless a write-ahead log beside it holds the rest).
Status CheckHeader(int fd, std::uintmax_t size, const fs::path& file, const std::string& name) {
    // 100 bytes is the length of the header that every SQLite database starts with.
    std::array<unsigned char, 100> header{};
    const ssize_t read = ::pread(fd, header.data(), header.size(), 0);
    if (read < 0) return CannotRead(name, SystemReason(errno, "read error"));
    static constexpr char kMagic[] = "SQLite format 3";
    // The magic is 16 bytes long with its closing zero, which sizeof counts and the comparison
    // includes. A shorter file is turned away first, so that the zeros the array began with are
    // not compared as if they had been read.
    if (read < 16 || std::memcmp(header.data(), kMagic, sizeof kMagic) != 0)
        return Status::Fail(name + " is not a MurvoEdit project file.");
    if (read < static_cast<ssize_t>(header.size())) return Status::Fail(name + " is cut short: it is not whole.");
    // The page size is a two-byte field at offset 16. The largest, 65536, does not fit in it and
    // is stored as 1.
    std::uint32_t pageSize = BigEndian(&header[16], 2);
    if (pageSize == 1) pageSize = 65536;
    // The page count at offset 28 holds only if the change counter at 24 equals the number at 92,
    // which records the change the count was written for. When they differ the count may be stale
    // and the size is not judged by it.
    const bool countValid = std::memcmp(&header[24], &header[92], 4) == 0;
    const std::uintmax_t pages = BigEndian(&header[28], 4);
    std::error_code ignored;
    const bool logBeside = fs::exists(fs::path(file.string() + "-wal"), ignored);
    // With pages of 4096 bytes and a count of 10 the file must have 40960 bytes; one of 32768 is
    // refused. A longer file passes. The product is taken in the wide type of `pages`, so that it
    // does not overflow 32 bits.
    if (countValid && pages != 0 && size < pages * pageSize && !logBeside)
        return Status::Fail(name + " is cut short: it holds " + std::to_string(size) + " of its " +
                            std::to_string(pages * pageSize) + " bytes.");
    return Status::Ok();
}

// Takes the lock that keeps a second editor from writing the project while this one does; it
// goes with the process, so a killed editor leaves none behind.
Status Lock(const fs::path& file, const std::string& name, int& fd) {
    // O_NONBLOCK keeps the open from hanging should the path be a pipe. O_CLOEXEC keeps a program
    // started from here from inheriting the descriptor, which would hold the lock on after this
    // process closed its own.
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return CannotOpen(name, SystemReason(errno, "cannot open it"));
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting for the other editor to
    // close. On success the descriptor stays open and is the caller's to close, which releases the
    // lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Status::Ok();
    // Kept before the close below, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    // The descriptor is closed already; left in place, the number would be closed a second time by
    // ~ProjectFile, which closes whatever is not negative.
    fd = -1;
    if (error == EWOULDBLOCK)
        return Status::Fail(name + " is open in another MurvoEdit or murvo: close it there first.");
    return CannotOpen(name, SystemReason(error, "cannot lock it"));
}

// Turns the connection's last error into a message, so it must come before another call on `db`
// replaces that error, a ROLLBACK or a close above all. `doing` is a verb that fits after
// "Cannot", such as "read".
Status Fail(sqlite3* db, const std::string& name, const char* doing) {
    const int code = sqlite3_extended_errcode(db);
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT, 517, is 2 * 256
    // + 5, and 517 & 0xff gives 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB) return Status::Fail(name + " is not a MurvoEdit project file.");
    if (primary == SQLITE_CORRUPT) return Status::Fail(name + " is damaged or cut short: " + sqlite3_errmsg(db) + ".");
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return Status::Fail(name + " is open in another MurvoEdit or murvo: close it there first.");
    if (primary == SQLITE_FULL) return CannotWrite(name, "the disk is full");
    if (primary == SQLITE_NOMEM) return Status::Fail("Not enough memory to " + std::string(doing) + " " + name + ".");
    return Status::Fail("Cannot " + std::string(doing) + " " + name + ": " + sqlite3_errmsg(db) + ".");
}

int Run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// The first column of the one row `sql` gives, as a number.
bool ReadNumber(sqlite3* db, const char* sql, std::int64_t& number) {
    Statement query;
    if (sqlite3_prepare_v2(db, sql, -1, &query.statement, nullptr) != SQLITE_OK) return false;
    if (sqlite3_step(query.statement) != SQLITE_ROW) return false;
    number = sqlite3_column_int64(query.statement, 0);
    return true;
}

// The lines of a text, empty ones left out.
std::vector<std::string> Lines(const std::string& text) {
    // Undoes the joining in WriteSettings. "a\n\nb" gives "a" and "b": the second search finds a
    // newline right where it starts, so nothing is added. An empty text gives an empty list.
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Replaces all settings and limits, and expects the caller to have begun a transaction, as
// BuildNew and SaveSettings do. Without one the deletion would be committed by itself, and a
// failure further on would leave the project without settings.
Status WriteSettings(sqlite3* db, const ProjectSettings& settings, const std::string& name) {
    if (Run(db, "DELETE FROM settings; DELETE FROM limits;") != SQLITE_OK) return Fail(db, name, "write");
    Statement setting;
    if (sqlite3_prepare_v2(db, "INSERT INTO settings(name, value) VALUES(?1, ?2)", -1, &setting.statement, nullptr) !=
        SQLITE_OK)
        return Fail(db, name, "write");
    // Serves one prepared insert again and again. The value is bound without a copy, which
    // suffices because the step happens before `put` returns; a joined list passed as a temporary
    // lives until then too.
    const auto put = [&](const char* key, const std::string& value) {
        sqlite3_bind_text(setting.statement, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(setting.statement, 2, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
        const int stepped = sqlite3_step(setting.statement);
        sqlite3_reset(setting.statement);
        return stepped == SQLITE_DONE;
    };
    // Joins the words with newlines for Lines to split again, so a word must hold no newline of
    // its own: it would come back as two.
    const auto lines = [](const std::vector<std::string>& words) {
        std::string joined;
        for (const std::string& word : words) joined += (joined.empty() ? "" : "\n") + word;
        return joined;
    };
    bool ok = put("source", settings.sourceTable) && put("translation", settings.translationTable) &&
              put("codepage", settings.codePage) && put("checks", settings.checks) &&
              put("source_language", settings.sourceLanguage) && put("target_language", settings.targetLanguage) &&
              put("spelling", settings.spellingLanguage) && put("may_stay", lines(settings.mayStay)) &&
              put("words", lines(settings.dictionaryWords));
    // Without a maximum no row is written, and ReadSettings, finding none, leaves the setting
    // empty. It is bound as a number, past `put`, which binds texts.
    if (ok && settings.maxGrowth) {
        sqlite3_bind_text(setting.statement, 1, "max_growth", -1, SQLITE_STATIC);
        sqlite3_bind_double(setting.statement, 2, *settings.maxGrowth);
        ok = sqlite3_step(setting.statement) == SQLITE_DONE;
    }
    Statement limit;
    ok = ok && sqlite3_prepare_v2(db,
                                  "INSERT INTO limits(position, pattern, bytes, lines, pixels, font, font_size)"
                                  " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                                  -1, &limit.statement, nullptr) == SQLITE_OK;
    // The index is stored as the position, and ReadSettings sorts by it, so the limits keep their
    // order through a save and a load.
    for (std::size_t i = 0; ok && i < settings.limits.size(); ++i) {
        const LengthLimit& each = settings.limits[i];
        sqlite3_bind_int64(limit.statement, 1, static_cast<sqlite3_int64>(i));
        sqlite3_bind_text(limit.statement, 2, each.pattern.data(), static_cast<int>(each.pattern.size()),
                          SQLITE_STATIC);
        BindCount(limit.statement, 3, each.bytes);
        BindCount(limit.statement, 4, each.lines);
        BindCount(limit.statement, 5, each.pixels);
        sqlite3_bind_text(limit.statement, 6, each.font.data(), static_cast<int>(each.font.size()), SQLITE_STATIC);
        sqlite3_bind_double(limit.statement, 7, each.fontSize);
        ok = sqlite3_step(limit.statement) == SQLITE_DONE;
        // A statement that has been stepped takes no new bindings until it is reset, so the next
        // limit depends on this.
        sqlite3_reset(limit.statement);
    }
    return ok ? Status::Ok() : Fail(db, name, "write");
}

// Removes what a project that stood at `file` left beside it, so that a new file never takes
// up an old write-ahead log.
void RemoveLogs(const fs::path& file) {
    // Mostly there is nothing to remove, so errors are ignored.
    std::error_code ignored;
    fs::remove(fs::path(file.string() + "-wal"), ignored);
    fs::remove(fs::path(file.string() + "-shm"), ignored);
}

// Makes a whole database at `file`, with its tables, marks and settings in one transaction. It
// does not clean up after a failure: Create removes the half-made file and its logs.
Status BuildNew(const fs::path& file, const ProjectSettings& settings, const std::string& name) {
    sqlite3* db = nullptr;
    // SQLite normally hands out a connection even when opening fails. It carries the error message
    // and has to be closed like one that opened, so the function runs on to its close instead of
    // returning here.
    const int opened =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE, nullptr);
    Status built = opened == SQLITE_OK ? Status::Ok() : Fail(db, name, "write");
    const std::string version = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";";
    // The journal mode is set before BEGIN because SQLite cannot switch to a write-ahead log
    // inside a transaction.
    if (built.ok() && (Run(db, "PRAGMA journal_mode = WAL") != SQLITE_OK || Run(db, "BEGIN") != SQLITE_OK ||
                       Run(db, kSchema) != SQLITE_OK || Run(db, version.c_str()) != SQLITE_OK))
        built = Fail(db, name, "write");
    for (const char* migration : kMigrations)
        if (built.ok() && Run(db, migration) != SQLITE_OK) built = Fail(db, name, "write");
    if (built.ok()) built = WriteSettings(db, settings, name);
    if (built.ok() && Run(db, "COMMIT") != SQLITE_OK) built = Fail(db, name, "write");
    // Closing the last connection moves the log's content into the database file and removes the
    // log, so that Create can rename one file that holds everything.
    if (sqlite3_close(db) != SQLITE_OK && built.ok()) built = CannotWrite(name, "it could not be closed");
    return built;
}

// The part of the entries an ID's rows lie in.
int PartOf(std::string_view id) { return static_cast<int>(TextHash(id) % kEntryParts); }

}  // namespace

// The hashes are stored in projects as approvals, and PartOf derives an entry's part from them. A
// change to this function would make approved texts look altered and send lookups to other parts
// than those the stored rows lie in.
std::uint64_t TextHash(std::string_view text) {
    // Eight bytes at a time, little-endian whatever the machine, so that the hash kept in a
    // file is the same on every build; each word is mixed as MurmurHash64A mixes its words.
    constexpr std::uint64_t kMultiplier = 0xc6a4a7935bd1e995ull;
    // The length goes into the start value because the tail is filled up with zeros: "a" and "a"
    // followed by a zero byte give the same tail word and differ by their lengths alone.
    std::uint64_t hash = 0x9e3779b97f4a7c15ull ^ (text.size() * kMultiplier);
    const auto mix = [&](std::uint64_t word) {
        word *= kMultiplier;
        word ^= word >> 47;
        word *= kMultiplier;
        hash = (hash ^ word) * kMultiplier;
    };
    std::size_t at = 0;
    // Takes the whole words: of 20 bytes it mixes those at 0 and 8 and leaves `at` at 16, with
    // four bytes for the tail. The copy by memcpy is needed because the text may start at an
    // address not aligned for a 64-bit read.
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, sizeof word);
        if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
        mix(word);
    }
    std::uint64_t tail = 0;
    // Runs from the last byte to the first, so that the first ends up lowest, as in the
    // little-endian words above: "ab" gives 0x6261. When no bytes are left the tail is 0 and is
    // mixed all the same.
    for (std::size_t i = text.size(); i > at; --i) tail = tail << 8 | static_cast<unsigned char>(text[i - 1]);
    mix(tail);
    hash ^= hash >> 47;
    hash *= kMultiplier;
    hash ^= hash >> 47;
    // Zero is kept free to mean "no approval" in the entries table, so a text that hashes to it
    // gets 1.
    return hash == 0 ? 1 : hash;
}

// Builds the project under another name and renames it into place once it is complete, so that a
// failed build leaves the project that stood at `file` as it was. The result is not opened or
// locked; that is for Open.
Status ProjectFile::Create(const fs::path& file, const ProjectSettings& settings) {
    const std::string name = file.string();
    int oldLock = -1;
    std::error_code ignored;
    if (fs::exists(file, ignored)) {
        if (!fs::is_regular_file(file, ignored)) return CannotWrite(name, "it is not a regular file");
        // A project another editor has open is not replaced under it.
        if (Status locked = Lock(file, name, oldLock); !locked.ok()) return locked;
    }
    // In the same folder, because a rename cannot cross file systems. The process ID keeps two
    // processes creating the same project from building in one file.
    const fs::path building =
        file.parent_path() / ("." + file.filename().string() + "-new-" + std::to_string(static_cast<long>(::getpid())));
    // A process that was killed may have left a file of this name behind, and its ID can come
    // round again. SQLite would open that file and find its tables there already.
    fs::remove(building, ignored);
    RemoveLogs(building);
    Status built = BuildNew(building, settings, name);
    if (built.ok()) {
        RemoveLogs(file);
        if (::rename(building.c_str(), file.c_str()) != 0) built = CannotWrite(name, SystemReason(errno, "rename"));
    }
    if (!built.ok()) {
        fs::remove(building, ignored);
        RemoveLogs(building);
    }
    // Held until after the rename, so that no other editor can lock the old file while it is being
    // replaced. The descriptor still refers to the old file; the new one is not locked by it.
    if (oldLock >= 0) ::close(oldLock);
    return built;
}

// Checks go from cheap to costly: the kind of file, the lock, the raw header, then SQLite and the
// marks. `opened` is set at the very end, and on an earlier return the half-open project's
// destructor gives back the connection and the lock.
Status ProjectFile::Open(const fs::path& file, Access access, std::unique_ptr<ProjectFile>& opened) {
    const std::string name = file.string();
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return CannotOpen(name, SystemReason(errno, "cannot open it"));
    if (!S_ISREG(status.st_mode)) return Status::Fail(name + " is not a MurvoEdit project file.");
    std::unique_ptr<ProjectFile> project(new ProjectFile());
    project->path_ = file;
    project->shownName_ = name;
    project->writable_ = access == Access::kReadWrite;
    int headerFd = -1;
    if (project->writable_) {
        if (Status locked = Lock(file, name, project->lockFd_); !locked.ok()) return locked;
        headerFd = project->lockFd_;
    } else {
        headerFd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (headerFd < 0) return CannotOpen(name, SystemReason(errno, "cannot open it"));
    }
    Status header = CheckHeader(headerFd, static_cast<std::uintmax_t>(status.st_size), file, name);
    // Closed before SQLite opens the file: closing a descriptor of a file drops the POSIX locks
    // the process has on it, those of SQLite included. A writer's descriptor is the lock itself
    // and stays open.
    if (!project->writable_) ::close(headerFd);
    if (!header.ok()) return header;

    // A reader opens the file for writing too where it may, so that closing it removes the log
    // beside it as the last writer's close does; it writes nothing.
    const bool mayWrite = project->writable_ || ::access(file.c_str(), W_OK) == 0;
    // Without SQLITE_OPEN_CREATE a file that vanished since the checks gives an error, not a new
    // empty database.
    const int flags = (mayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(file.c_str(), &project->db_, flags, nullptr) != SQLITE_OK) return project->Failed("open");
    // Waits up to two seconds for another connection's lock before SQLITE_BUSY is reported.
    sqlite3_busy_timeout(project->db_, 2000);
    std::int64_t application = 0;
    std::int64_t version = 0;
    if (!ReadNumber(project->db_, "PRAGMA application_id", application) ||
        !ReadNumber(project->db_, "PRAGMA user_version", version))
        return project->Failed("open");
    if (application != kApplicationId) return Status::Fail(name + " is not a MurvoEdit project file.");
    if (version > kSchemaVersion)
        return Status::Fail(name + " was made by a newer MurvoEdit (project schema " + std::to_string(version) +
                            "; this one reads up to " + std::to_string(kSchemaVersion) + ").");
    // SQLite gives a database that never set its version a 0, which no project has.
    if (version < 1) return Status::Fail(name + " is not a MurvoEdit project file.");
    // A commit is in the write-ahead log, with the system, when the write returns: a killed
    // process loses none, and a power cut at most the last ones, never the file as a whole.
    // Waiting for the disk at each commit too (FULL) costs milliseconds a write on a busy disk.
    if (project->writable_ && (Run(project->db_, "PRAGMA journal_mode = WAL") != SQLITE_OK ||
                               Run(project->db_, "PRAGMA synchronous = NORMAL") != SQLITE_OK))
        return project->Failed("open");
    // A file opened for reading keeps its old schema, so what needs a later one has to ask
    // `schema_` first, as ReadGlossary does.
    project->schema_ = version;
    if (project->writable_ && version < kSchemaVersion)
        if (Status migrated = project->Migrate(version); !migrated.ok()) return migrated;
    if (Status read = project->ReadSettings(); !read.ok()) return read;
    opened = std::move(project);
    return Status::Ok();
}

ProjectFile::~ProjectFile() {
    // The statements go before the connection, which sqlite3_close would otherwise refuse to
    // close. Those never prepared are null, and finalizing null does nothing.
    sqlite3_finalize(upsert_);
    sqlite3_finalize(approve_);
    sqlite3_finalize(remove_);
    sqlite3_finalize(removeApproval_);
    sqlite3_close(db_);
    // Only once SQLite let go of the file: closing a descriptor drops the process's locks on it.
    if (lockFd_ >= 0) ::close(lockFd_);
}

// Holds for this connection and is not stored in the file: Open sets NORMAL again for the next
// writer. Call it outside a transaction, as SQLite does not change the setting within one.
Status ProjectFile::SetCommitsWaitForDisk(bool wait) {
    return Execute(wait ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
}

Status ProjectFile::Failed(const char* doing) const { return Fail(db_, shownName_, doing); }

Status ProjectFile::Execute(const char* sql) { return Run(db_, sql) == SQLITE_OK ? Status::Ok() : Failed("write"); }

// Prepares on first use and keeps the statement for later writes, until the destructor finalizes
// it. A failed attempt leaves null behind, so the next call tries again.
Status ProjectFile::Prepare(sqlite3_stmt*& statement, const char* sql) {
    if (statement != nullptr) return Status::Ok();
    return sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK ? Status::Ok() : Failed("write");
}

// Reads into a local copy and takes it over at the end, so that a failure leaves the settings in
// memory whole. Names it does not know are passed over, and a setting without a row keeps its
// default.
Status ProjectFile::ReadSettings() {
    ProjectSettings settings;
    Statement query;
    if (sqlite3_prepare_v2(db_, "SELECT name, value FROM settings", -1, &query.statement, nullptr) != SQLITE_OK)
        return Failed("read");
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.statement)) == SQLITE_ROW) {
        const std::string key = ColumnText(query.statement, 0);
        if (key == "source") settings.sourceTable = ColumnText(query.statement, 1);
        else if (key == "translation") settings.translationTable = ColumnText(query.statement, 1);
        else if (key == "codepage") settings.codePage = ColumnText(query.statement, 1);
        else if (key == "max_growth") settings.maxGrowth = sqlite3_column_double(query.statement, 1);
        else if (key == "checks") settings.checks = ColumnText(query.statement, 1);
        else if (key == "source_language") settings.sourceLanguage = ColumnText(query.statement, 1);
        else if (key == "target_language") settings.targetLanguage = ColumnText(query.statement, 1);
        else if (key == "spelling") settings.spellingLanguage = ColumnText(query.statement, 1);
        else if (key == "may_stay") settings.mayStay = Lines(ColumnText(query.statement, 1));
        else if (key == "words") settings.dictionaryWords = Lines(ColumnText(query.statement, 1));
    }
    // The loop ends on an error as well as on the last row; without this check a damaged file
    // would pass for one with fewer settings.
    if (step != SQLITE_DONE) return Failed("read");
    Statement limits;
    if (sqlite3_prepare_v2(db_, "SELECT pattern, bytes, lines, pixels, font, font_size FROM limits ORDER BY position",
                           -1, &limits.statement, nullptr) != SQLITE_OK)
        return Failed("read");
    while ((step = sqlite3_step(limits.statement)) == SQLITE_ROW) {
        LengthLimit limit;
        limit.pattern = ColumnText(limits.statement, 0);
        limit.bytes = ColumnCount(limits.statement, 1);
        limit.lines = ColumnCount(limits.statement, 2);
        limit.pixels = ColumnCount(limits.statement, 3);
        limit.font = ColumnText(limits.statement, 4);
        limit.fontSize = sqlite3_column_double(limits.statement, 5);
        settings.limits.push_back(std::move(limit));
    }
    if (step != SQLITE_DONE) return Failed("read");
    settings_ = std::move(settings);
    return Status::Ok();
}

// Brings an older file up step by step in one transaction: it ends at the current version or stays
// as it was. IMMEDIATE takes the write lock at the start, so that another writer is met here and
// not halfway.
Status ProjectFile::Migrate(std::int64_t from) {
    if (Status begun = Execute("BEGIN IMMEDIATE"); !begun.ok()) return begun;
    bool ok = true;
    // The migrations start at version 2, hence the index: a file of version 1 begins with version
    // 2 at kMigrations[0].
    for (std::int64_t version = from + 1; ok && version <= kSchemaVersion; ++version)
        ok = Run(db_, kMigrations[version - 2]) == SQLITE_OK;
    const std::string mark = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    // The new version is committed along with the tables. Failed is called before the ROLLBACK
    // below, which would replace the error it reports; the ROLLBACK also ends a transaction whose
    // COMMIT failed.
    Status migrated = ok && Run(db_, mark.c_str()) == SQLITE_OK ? Execute("COMMIT") : Failed("write");
    if (!migrated.ok()) Run(db_, "ROLLBACK");
    else schema_ = kSchemaVersion;
    return migrated;
}

Status ProjectFile::ReadGlossary(const std::string& sourceLanguage, const std::string& targetLanguage,
                                 memory::Glossary& glossary) {
    // Emptied and given its languages before the file is asked, so that a pair without terms
    // yields a usable empty glossary. After a failed read it may hold the terms read so far.
    glossary = {};
    glossary.sourceLanguage = sourceLanguage;
    glossary.targetLanguage = targetLanguage;
    // A file of the first schema, opened for reading only, has no glossary to read.
    if (schema_ < 2) return Status::Ok();
    Statement query;
    if (sqlite3_prepare_v2(db_,
                           "SELECT term, translation, note, case_sensitive, do_not_translate FROM glossary"
                           " WHERE source_language = ?1 AND target_language = ?2 ORDER BY position",
                           -1, &query.statement, nullptr) != SQLITE_OK)
        return Failed("read");
    sqlite3_bind_text(query.statement, 1, sourceLanguage.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(query.statement, 2, targetLanguage.c_str(), -1, SQLITE_TRANSIENT);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.statement)) == SQLITE_ROW) {
        memory::Term term;
        term.term = ColumnText(query.statement, 0);
        term.translation = ColumnText(query.statement, 1);
        term.note = ColumnText(query.statement, 2);
        term.caseSensitive = sqlite3_column_int(query.statement, 3) != 0;
        term.doNotTranslate = sqlite3_column_int(query.statement, 4) != 0;
        glossary.terms.push_back(std::move(term));
    }
    return step == SQLITE_DONE ? Status::Ok() : Failed("read");
}

// Replaces the terms of one language pair and leaves those of other pairs alone; a glossary
// without terms just clears its pair. The old terms must go first, since the new positions start
// at 0 again and would collide with them in the primary key.
Status ProjectFile::SaveGlossary(const memory::Glossary& glossary) {
    if (!writable_) return CannotWrite(shownName_, "it is open for reading only");
    if (Status begun = Execute("BEGIN IMMEDIATE"); !begun.ok()) return begun;
    Statement clear;
    Statement insert;
    bool ok = sqlite3_prepare_v2(db_, "DELETE FROM glossary WHERE source_language = ?1 AND target_language = ?2", -1,
                                 &clear.statement, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_,
                                 "INSERT INTO glossary(source_language, target_language, position, term, translation,"
                                 " note, case_sensitive, do_not_translate) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                                 -1, &insert.statement, nullptr) == SQLITE_OK;
    const auto bindText = [](sqlite3_stmt* statement, int index, const std::string& text) {
        sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    };
    if (ok) {
        bindText(clear.statement, 1, glossary.sourceLanguage);
        bindText(clear.statement, 2, glossary.targetLanguage);
        ok = sqlite3_step(clear.statement) == SQLITE_DONE;
    }
    for (std::size_t i = 0; ok && i < glossary.terms.size(); ++i) {
        const memory::Term& term = glossary.terms[i];
        bindText(insert.statement, 1, glossary.sourceLanguage);
        bindText(insert.statement, 2, glossary.targetLanguage);
        sqlite3_bind_int64(insert.statement, 3, static_cast<sqlite3_int64>(i));
        bindText(insert.statement, 4, term.term);
        bindText(insert.statement, 5, term.translation);
        bindText(insert.statement, 6, term.note);
        sqlite3_bind_int(insert.statement, 7, term.caseSensitive ? 1 : 0);
        sqlite3_bind_int(insert.statement, 8, term.doNotTranslate ? 1 : 0);
        ok = sqlite3_step(insert.statement) == SQLITE_DONE;
        sqlite3_reset(insert.statement);
    }
    Status written = ok ? Execute("COMMIT") : Failed("write");
    if (!written.ok()) Run(db_, "ROLLBACK");
    return written;
}

// The settings in memory change after the COMMIT succeeded, so that they agree with the file when
// something fails.
Status ProjectFile::SaveSettings(const ProjectSettings& settings) {
    if (Status begun = Execute("BEGIN IMMEDIATE"); !begun.ok()) return begun;
    Status written = WriteSettings(db_, settings, shownName_);
    if (written.ok()) written = Execute("COMMIT");
    if (!written.ok()) Run(db_, "ROLLBACK");
    else settings_ = settings;
    return written;
}

// Splits the key parts into `parts` ranges and reads them through InParts. `each` gets the number
// of the range with each batch, so that a caller can collect the ranges apart. Batches handed over
// before a failure are not taken back: on an error the caller has to drop what it collected.
Status ProjectFile::ReadEntries(const EntryBatch& each, std::size_t parts) {
    // Zero becomes one, and there are never more ranges than key parts, so no range is empty.
    parts = std::clamp<std::size_t>(parts, 1, kEntryParts);
    // One result for each range, written by that range alone, so the readers need no lock between
    // them.
    std::vector<Status> read(parts);
    InParts(parts, [&](std::size_t part) {
        // Each part reads through a connection of its own: one connection runs one query at a time.
        sqlite3* db = db_;
        if (part != 0 &&
            sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                            nullptr) != SQLITE_OK) {
            // The message is taken from the connection before it is closed; a failed open leaves
            // one to close too.
            read[part] = Fail(db, shownName_, "read");
            sqlite3_close(db);
            return;
        }
        // Multiplying before dividing makes each range end where the next begins and the last end
        // at kEntryParts. With 64 key parts and 3 ranges, for example, they are 0 to 21, 21 to 42
        // and 42 to 64, the end not included.
        read[part] = ReadPart(db, kEntryParts * part / parts, kEntryParts * (part + 1) / parts,
                              [&](std::span<const StoredEntry> entries) { each(part, entries); });
        if (db != db_) sqlite3_close(db);
    });
    for (Status& status : read)
        if (!status.ok()) return status;
    return Status::Ok();
}

// Reads the key parts from `first` up to but not including `end` and hands the entries over in
// batches. The span and the views in it hold during the call of `each` alone, because the buffer
// is then used for the next batch.
Status ProjectFile::ReadPart(sqlite3* db, std::size_t first, std::size_t end,
                             const std::function<void(std::span<const StoredEntry>)>& each) const {
    Statement query;
    if (sqlite3_prepare_v2(db,
                           "SELECT id, occurrence, state, note, approved_source_hash, approved_translation_hash"
                           " FROM entries WHERE part >= ?1 AND part < ?2",
                           -1, &query.statement, nullptr) != SQLITE_OK)
        return Fail(db, shownName_, "read");
    sqlite3_bind_int64(query.statement, 1, static_cast<sqlite3_int64>(first));
    sqlite3_bind_int64(query.statement, 2, static_cast<sqlite3_int64>(end));
    // A row's texts last only until the next step, so a batch keeps copies of them in one
    // buffer, and points the entries' views into it once the batch is full and the buffer
    // moves no more.
    constexpr std::size_t kBatch = 256;
    std::vector<StoredEntry> batch;
    std::vector<std::pair<std::size_t, std::size_t>> lengths;
    batch.reserve(kBatch);
    lengths.reserve(kBatch);
    std::string texts;
    // Cuts the buffer up by the lengths noted for each row. IDs "ab" and "cd" with notes "x" and
    // none make "abxcd" and the lengths (2, 1) and (2, 0): the first ID is at 0, its note at 2,
    // the second ID at 3, and its note is empty.
    const auto handOver = [&] {
        const std::string_view all(texts);
        std::size_t at = 0;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            batch[i].id = all.substr(at, lengths[i].first);
            at += lengths[i].first;
            batch[i].note = all.substr(at, lengths[i].second);
            at += lengths[i].second;
        }
        each(batch);
        batch.clear();
        lengths.clear();
        texts.clear();
    };
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(query.statement)) == SQLITE_ROW) {
        const std::string_view id = ColumnBytes(query.statement, 0);
        const std::string_view note = ColumnBytes(query.statement, 3);
        texts.append(id).append(note);
        lengths.emplace_back(id.size(), note.size());
        StoredEntry& entry = batch.emplace_back();
        entry.occurrence = static_cast<std::uint32_t>(sqlite3_column_int64(query.statement, 1));
        const std::int64_t state = sqlite3_column_int64(query.statement, 2);
        // A number that names no state is not cast but read as an entry that needs review, so that
        // a translator looks at it again.
        entry.state = state >= 0 && state <= 3 ? static_cast<ReviewState>(state) : ReviewState::kNeedsReview;
        // SQLite's integers are signed, so a hash with its top bit set is stored as a negative
        // number; the cast back gives the same 64 bits.
        entry.approvedSource = static_cast<std::uint64_t>(sqlite3_column_int64(query.statement, 4));
        entry.approvedTranslation = static_cast<std::uint64_t>(sqlite3_column_int64(query.statement, 5));
        if (batch.size() == kBatch) handOver();
    }
    if (step != SQLITE_DONE) return Fail(db, shownName_, "read");
    // The last batch is seldom full. A range without entries never calls `each`.
    if (!batch.empty()) handOver();
    return Status::Ok();
}

// Puts all writes and removals into one transaction, the removals last, so that an entry named in
// both ends up removed. The statements are prepared before BEGIN, so that a failure there leaves
// no transaction open.
Status ProjectFile::Write(std::span<const EntryWrite> writes,
                          std::span<const std::pair<std::string, std::uint32_t>> removals) {
    if (!writable_) return CannotWrite(shownName_, "it is open for reading only");
    if (Status prepared = Prepare(upsert_, kUpsert); !prepared.ok()) return prepared;
    if (Status prepared = Prepare(approve_, kApprove); !prepared.ok()) return prepared;
    if (Status prepared = Prepare(remove_, kRemove); !prepared.ok()) return prepared;
    if (Status prepared = Prepare(removeApproval_, kRemoveApproval); !prepared.ok()) return prepared;
    if (Status begun = Execute("BEGIN IMMEDIATE"); !begun.ok()) return begun;
    bool ok = true;
    for (std::size_t i = 0; ok && i < writes.size(); ++i) {
        const EntryWrite& write = writes[i];
        BindBlob(upsert_, 1, write.id);
        sqlite3_bind_int64(upsert_, 2, write.occurrence);
        sqlite3_bind_int(upsert_, 3, static_cast<int>(write.state));
        sqlite3_bind_text(upsert_, 4, write.note.data(), static_cast<int>(write.note.size()), SQLITE_STATIC);
        // An approval needs both texts. With one or none the hashes go in as 0, which kUpsert
        // takes as a sign to keep the stored ones, and the approvals table is not touched.
        const bool approved = write.approvedSource && write.approvedTranslation;
        sqlite3_bind_int64(upsert_, 5, approved ? static_cast<sqlite3_int64>(TextHash(*write.approvedSource)) : 0);
        sqlite3_bind_int64(upsert_, 6, approved ? static_cast<sqlite3_int64>(TextHash(*write.approvedTranslation)) : 0);
        sqlite3_bind_int(upsert_, 7, PartOf(write.id));
        ok = sqlite3_step(upsert_) == SQLITE_DONE;
        // Reset also after a failure: the statement is kept for later calls, and a pending one
        // could not be bound again.
        sqlite3_reset(upsert_);
        if (!ok || !approved) continue;
        BindBlob(approve_, 1, write.id);
        sqlite3_bind_int64(approve_, 2, write.occurrence);
        BindBlob(approve_, 3, *write.approvedSource);
        BindBlob(approve_, 4, *write.approvedTranslation);
        ok = sqlite3_step(approve_) == SQLITE_DONE;
        sqlite3_reset(approve_);
    }
    for (std::size_t i = 0; ok && i < removals.size(); ++i) {
        // Bound once ahead of the loop, since only `remove_` has a third parameter; the loop binds
        // the two that both statements share.
        sqlite3_bind_int(remove_, 3, PartOf(removals[i].first));
        for (sqlite3_stmt* statement : {remove_, removeApproval_}) {
            BindBlob(statement, 1, removals[i].first);
            sqlite3_bind_int64(statement, 2, removals[i].second);
            // Deleting a row that is not there still ends in SQLITE_DONE, so an entry that was
            // never approved is no error. After a failure `ok` keeps the second statement from
            // running.
            ok = ok && sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
    }
    Status written = ok ? Execute("COMMIT") : Failed("write");
    if (!written.ok()) Run(db_, "ROLLBACK");
    return written;
}

}  // namespace murvo::project
