/*
 * Wraps one SQLite connection, with transactions that nest and a cache of compiled statements.
 * Database::Prepare hands out a Statement, from idle_ when one of the same text waits there; the
 * caller binds, then steps or runs it, and its end passes the handle to Database::Return. A failed
 * bind or step sets failed_, so a chain of calls can be checked once at its end. A cached
 * Statement points back to its Database, which must outlive it, though Close may come first.
 */
#include "server/world/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace floravin::server {

// Text that does not compile leaves an object that can still be bound and stepped: those calls do
// nothing and Run returns false. owner_ stays null here, so the handle is finalized, not cached.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (db_ == nullptr || sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_,
                                           nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    failed_ = true;
  }
}

namespace {

// More idle statements of one text than this are finalized.
constexpr std::size_t kMaxIdlePerText = 4;

}  // namespace

Statement::Statement(const Database* owner, sqlite3_stmt* stmt, std::string sql)
    : db_(owner->db_), stmt_(stmt), owner_(owner), sql_(std::move(sql)) {}

Statement::~Statement() { Release(); }

// Finalizing a null handle is harmless, so moved-from and failed statements can pass through here.
// Clearing both pointers keeps a second call from giving the same handle back twice.
void Statement::Release() {
  if (owner_ != nullptr && stmt_ != nullptr) {
    owner_->Return(stmt_, std::move(sql_));
  } else {
    sqlite3_finalize(stmt_);
  }
  stmt_ = nullptr;
  owner_ = nullptr;
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      failed_(other.failed_),
      owner_(std::exchange(other.owner_, nullptr)),
      sql_(std::move(other.sql_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    // The handle held so far goes back first, or overwriting stmt_ would leak it.
    Release();
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    failed_ = other.failed_;
    owner_ = std::exchange(other.owner_, nullptr);
    sql_ = std::move(other.sql_);
  }
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text during the call, so a temporary string may be
  // bound.
  if (stmt_ != nullptr &&
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    failed_ = true;
  }
  return *this;
}

bool Statement::Step() {
  if (stmt_ == nullptr || failed_) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) failed_ = true;
  return false;
}

bool Statement::Run() {
  while (Step()) {
  }
  return !failed_;
}

std::int64_t Statement::Int(int column) const {
  return stmt_ == nullptr ? 0 : sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const {
  if (stmt_ == nullptr) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

Database::~Database() { Close(); }

bool Database::Open(const std::string& path, std::string* error) {
  Close();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  const std::string name = path.empty() ? std::string(":memory:") : path;
  // SQLite can hand back a connection even when opening fails: it carries the message and must
  // still be closed.
  if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    if (error != nullptr) {
      *error = "cannot open " + name + ": " + (db_ != nullptr ? sqlite3_errmsg(db_) : "no memory");
    }
    Close();
    return false;
  }
  sqlite3_busy_timeout(db_, 5000);
  std::string setupError;
  bool ok = Execute("PRAGMA foreign_keys = ON;", &setupError);
  if (ok && !path.empty()) {
    // WAL with full sync: every commit is on disk before the answer goes out.
    Statement wal = Prepare("PRAGMA journal_mode = WAL;");
    ok = wal.Step() && wal.Text(0) == "wal";
    if (!ok) setupError = "cannot switch to WAL mode: " + LastError();
    ok = ok && Execute("PRAGMA synchronous = FULL;", &setupError);
  }
  if (!ok) {
    if (error != nullptr) *error = name + ": " + setupError;
    Close();
    return false;
  }
  return true;
}

void Database::Close() {
  // Idle statements go first, as they would otherwise keep the closed connection alive.
  DropCachedStatements();
  if (db_ != nullptr) {
    // A statement still held elsewhere keeps the connection until it is finalized.
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  depth_ = 0;
}

bool Database::Execute(std::string_view sql, std::string* error) {
  if (db_ == nullptr) {
    if (error != nullptr) *error = "database is not open";
    return false;
  }
  char* message = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    if (error != nullptr) *error = message != nullptr ? message : "unknown error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

Statement Database::Prepare(std::string_view sql) const {
  if (db_ == nullptr) return Statement(db_, sql);
  if (const auto found = idle_.find(sql); found != idle_.end() && !found->second.empty()) {
    sqlite3_stmt* const stmt = found->second.back();
    found->second.pop_back();
    return Statement(this, stmt, std::string(sql));
  }
  Statement compiled(db_, sql);
  // A text that did not compile, or holds no statement at all, is not kept.
  if (compiled.stmt_ == nullptr) return compiled;
  // The handle moves to a statement that knows its owner; exchange empties compiled, whose
  // destructor would otherwise finalize it.
  return Statement(this, std::exchange(compiled.stmt_, nullptr), std::string(sql));
}

void Database::Return(sqlite3_stmt* stmt, std::string sql) const {
  // A statement of a connection since closed, or one too many, is finalized.
  if (db_ == nullptr || sqlite3_db_handle(stmt) != db_) {
    sqlite3_finalize(stmt);
    return;
  }
  // The reset ends a half-read query, and clearing the bindings keeps the next user from
  // inheriting old values.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  std::vector<sqlite3_stmt*>& idle = idle_[std::move(sql)];
  if (idle.size() >= kMaxIdlePerText) {
    sqlite3_finalize(stmt);
    return;
  }
  idle.push_back(stmt);
}

void Database::DropCachedStatements() {
  for (auto& [sql, statements] : idle_) {
    for (sqlite3_stmt* stmt : statements) sqlite3_finalize(stmt);
  }
  idle_.clear();
}

bool Database::RunCached(std::string_view sql) { return Prepare(sql).Run(); }

void Database::RollBack(bool outer, const std::string& savepoint) {
  if (outer) {
    RunCached("ROLLBACK;");
  } else {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE follows to remove
    // it.
    Execute("ROLLBACK TO " + savepoint + "; RELEASE " + savepoint + ";");
  }
}

int Database::Changes() const { return db_ == nullptr ? 0 : sqlite3_changes(db_); }

std::string Database::LastError() const {
  return db_ == nullptr ? std::string("database is not open") : std::string(sqlite3_errmsg(db_));
}

bool Database::Transaction(const std::function<bool()>& work) {
  if (db_ == nullptr) return false;
  // The outermost call finds depth_ 0 and begins a real transaction; a call inside its work finds
  // 1 and uses savepoint sp1, one deeper sp2.
  const std::string savepoint = "sp" + std::to_string(depth_);
  const bool outer = depth_ == 0;
  // BEGIN IMMEDIATE takes the write lock at once, so waiting for another writer, up to the 5000 ms
  // busy timeout, happens before work runs.
  if (!(outer ? RunCached("BEGIN IMMEDIATE;") : Execute("SAVEPOINT " + savepoint + ";")))
    return false;
  ++depth_;
  bool ok = false;
  try {
    ok = work();
  } catch (...) {
    --depth_;
    RollBack(outer, savepoint);
    throw;
  }
  --depth_;
  if (ok) {
    if (outer ? RunCached("COMMIT;") : Execute("RELEASE " + savepoint + ";")) return true;
  }
  // Reached when work returned false and also when the commit failed, since a failed COMMIT can
  // leave the transaction open.
  RollBack(outer, savepoint);
  return false;
}

}  // namespace floravin::server
