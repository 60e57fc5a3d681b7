// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small hold on SQLite: a connection and prepared statements that close themselves, and
// failures thrown as one exception that carries SQLite's reason.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace murvo::memory::sql {

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when `create`) the database at `path`; throws Error on failure.
    void Open(const std::string& path, bool create);
    bool IsOpen() const { return db_ != nullptr; }
    // Runs statements that return no rows.
    void Execute(const char* sql);
    std::int64_t LastInsertRowId() const;
    // How many rows the last statement inserted, changed or deleted.
    int Changes() const;
    sqlite3* Handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement() = default;
    Statement(const Database& db, const char* sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds parameter `index` (from 1); texts and blobs are copied.
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    // Binds a text that stays as it is until the statement is reset: it is not copied.
    Statement& BindStatic(int index, std::string_view text);
    // Steps once: true while a row is there.
    bool Step();
    // Steps to the end, for statements that return no row; the bindings stay for the next run.
    void Run();
    // Makes the statement ready to run again, its bindings cleared.
    void Reset();

    std::int64_t Integer(int column) const;
    std::string_view Text(int column) const;
    std::string_view Blob(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* statement_ = nullptr;
    sqlite3* db_ = nullptr;
};

// A transaction rolled back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace murvo::memory::sql
