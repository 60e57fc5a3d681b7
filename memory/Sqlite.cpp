// SPDX-License-Identifier: GPL-3.0-or-later
#include "Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace murvo::memory::sql {

namespace {

// Wraps SQLite's C calls so that destructors free the handles and failures are thrown as Error. A
// Database owns the connection; a Statement borrows it for its error texts, and a Transaction
// brackets work on it. A statement is bound, stepped, read by column, then reset before it is
// bound again. SQLite keeps its error text in the connection, where later calls replace it, so the
// text is copied into the exception before any clean-up.
[[noreturn]] void Fail(sqlite3* db, int code) { throw Error(db ? sqlite3_errmsg(db) : sqlite3_errstr(code)); }

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) Fail(db, code);
}

}  // namespace

// Closing null does nothing. With statements not yet finalized, SQLite puts the real close off
// until the last of them goes, so a Statement may be destroyed after its Database.
Database::~Database() { sqlite3_close_v2(db_); }

Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

// The old connection passes to `other` and is closed when that is destroyed, not here.
Database& Database::operator=(Database&& other) noexcept {
    std::swap(db_, other.db_);
    return *this;
}

void Database::Open(const std::string& path, bool create) {
    // Each connection is used by one thread at a time: counting every allocation under a lock
    // costs more than the memory's inserts themselves. Only takes before SQLite starts.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
    // Closed and set to null first: a failed Open leaves IsOpen() false, not the former database.
    sqlite3_close_v2(std::exchange(db_, nullptr));
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (code != SQLITE_OK) {
        const std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        // SQLite can hand back a handle even when opening fails: it holds the reason and must
        // still be closed.
        sqlite3_close_v2(db);
        throw Error(reason);
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    // Another editor may be writing to the same memory: wait for it a while instead of failing.
    sqlite3_busy_timeout(db_, 10000);
}

void Database::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string reason = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw Error(reason);
    }
}

std::int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() const { return sqlite3_changes(db_); }

Statement::Statement(const Database& db, const char* sql) : db_(db.Handle()) {
    Check(db_, sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement::Statement(Statement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)), db_(other.db_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    std::swap(statement_, other.statement_);
    std::swap(db_, other.db_);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    Check(db_, sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
    Check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindStatic(int index, std::string_view text) {
    // SQLite keeps only the pointer, so the caller's bytes must outlive the run.
    Check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    Check(db_, sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
    return *this;
}

bool Statement::Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code == SQLITE_DONE) return false;
    const std::string reason = sqlite3_errmsg(db_);
    // Resetting lets the statement be bound and run again after a failure.
    sqlite3_reset(statement_);
    throw Error(reason);
}

void Statement::Run() {
    while (Step()) {}
    // Reset clears the bindings too, so each run needs its parameters bound afresh.
    Reset();
}

void Statement::Reset() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view Statement::Text(int column) const {
    // The text is fetched before its length, because fetching may convert the value and change its
    // size. The view points into SQLite's memory and ends with the next Step or Reset.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                : std::string_view();
}

std::string_view Statement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                 : std::string_view();
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
// midway through the work.
Transaction::Transaction(Database& db) : db_(db) { db_.Execute("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
    if (!open_) return;
    try {
        db_.Execute("ROLLBACK");
    } catch (const Error&) {
        // The transaction is gone already (SQLite rolls back on some failures itself).
    }
}

void Transaction::Commit() {
    // If COMMIT throws, open_ is still true and the destructor rolls back.
    db_.Execute("COMMIT");
    open_ = false;
}

}  // namespace murvo::memory::sql
