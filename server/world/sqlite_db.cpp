#include "server/world/sqlite_db.h"

#include <sqlite3.h>

#include <utility>

namespace floravin::server {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (db_ == nullptr || sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_,
                                           nullptr) != SQLITE_OK) {
    stmt_ = nullptr;
    failed_ = true;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      failed_(other.failed_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = std::exchange(other.db_, nullptr);
    stmt_ = std::exchange(other.stmt_, nullptr);
    failed_ = other.failed_;
  }
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  if (stmt_ != nullptr && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed_ = true;
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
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
  if (db_ != nullptr) {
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

Statement Database::Prepare(std::string_view sql) const { return Statement(db_, sql); }

int Database::Changes() const { return db_ == nullptr ? 0 : sqlite3_changes(db_); }

std::string Database::LastError() const {
  return db_ == nullptr ? std::string("database is not open") : std::string(sqlite3_errmsg(db_));
}

bool Database::Transaction(const std::function<bool()>& work) {
  if (db_ == nullptr) return false;
  const std::string savepoint = "sp" + std::to_string(depth_);
  const bool outer = depth_ == 0;
  if (!Execute(outer ? "BEGIN IMMEDIATE;" : "SAVEPOINT " + savepoint + ";")) return false;
  ++depth_;
  bool ok = false;
  try {
    ok = work();
  } catch (...) {
    --depth_;
    Execute(outer ? "ROLLBACK;" : "ROLLBACK TO " + savepoint + "; RELEASE " + savepoint + ";");
    throw;
  }
  --depth_;
  if (ok) {
    if (Execute(outer ? "COMMIT;" : "RELEASE " + savepoint + ";")) return true;
  }
  Execute(outer ? "ROLLBACK;" : "ROLLBACK TO " + savepoint + "; RELEASE " + savepoint + ";");
  return false;
}

}  // namespace floravin::server
