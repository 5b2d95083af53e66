#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/string_map.h"

struct sqlite3;
struct sqlite3_stmt;

// A thin, safe wrapper over one SQLite connection. Every value reaches SQL through bound
// parameters; statement texts are constants of the code, never built from input.
namespace floravin::server {

class Database;

// One prepared statement. One that came from Database::Prepare goes back to that database's
// cache when it ends (reset, bindings cleared), so the same text is not compiled again.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are numbered from 1, as in SQL "?1", "?2", ...
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  // Binds each argument in turn from parameter 1.
  template <typename... Args>
  Statement& BindAll(const Args&... args) {
    int index = 1;
    (Bind(index++, args), ...);
    return *this;
  }

  // Advances to the next row; false at the end or on an error (see Failed()).
  bool Step();
  // Runs a statement that returns no rows to its end; true on success.
  bool Run();
  bool Failed() const { return failed_; }

  // Columns are numbered from 0. A NULL reads as 0 or empty text.
  std::int64_t Int(int column) const;
  std::string Text(int column) const;

 private:
  friend class Database;
  Statement(const Database* owner, sqlite3_stmt* stmt, std::string sql);
  void Release();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool failed_ = false;
  const Database* owner_ = nullptr;  // the cache it goes back to; null: finalized at the end
  std::string sql_;                  // its text, the cache's key
};

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when missing) the file at path; an empty path opens a private
  // in-memory database. A file database runs in WAL mode with full synchronisation, so a
  // committed change survives a killed process.
  bool Open(const std::string& path, std::string* error);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Runs one or more statements without parameters (schema set-up); true on success.
  bool Execute(std::string_view sql, std::string* error = nullptr);
  // A statement for sql: a cached one of the same text when one is idle, else newly
  // compiled. Every Prepare of a text still in use gets a statement of its own.
  Statement Prepare(std::string_view sql) const;
  int Changes() const;
  std::string LastError() const;

  // Runs work inside a transaction: committed when work returns true, rolled back when it
  // returns false. Nested calls become savepoints. Not thread-safe by itself: the owner
  // guards the connection.
  bool Transaction(const std::function<bool()>& work);

 private:
  friend class Statement;
  // Takes back a statement of this connection, or finalizes it.
  void Return(sqlite3_stmt* stmt, std::string sql) const;
  void DropCachedStatements();
  bool RunCached(std::string_view sql);
  void RollBack(bool outer, const std::string& savepoint);

  sqlite3* db_ = nullptr;
  int depth_ = 0;
  // Idle compiled statements by their text. Guarded like the connection itself.
  mutable StringMap<std::vector<sqlite3_stmt*>> idle_;
};

}  // namespace floravin::server
