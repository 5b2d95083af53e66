/*
 * Carries accounts and logins to and from the database, with one lock around the connection. Open
 * migrates the schema before the world is used, and after that the methods reach the tables
 * through Transaction and Read, which do nothing while the world is closed. The lock is recursive
 * because methods such as StartLogin and SignedInUin hold it across several of these calls. A
 * login lives in two places, its row in sessions and its last use in memory, and the methods that
 * end logins clear both. Verification codes and login attempts are kept by members of their own.
 */
#include "server/world/world.h"

#include <cstdio>

#include "server/http/form_fields.h"
#include "server/world/login_secret.h"
#include "server/world/player_goods.h"
#include "server/world/random_token.h"
#include "text/text_ops.h"

namespace floravin::server {
namespace {

// What a new player starts with.
constexpr std::int64_t kStartingGold = 1000;
constexpr std::string_view kStartingTitle = "初级花匠";

// ReadAccount takes these columns by position, so the order here and the indexes there must change
// together.
constexpr std::string_view kAccountColumns =
    "uin, nickname, login_secret, rosemoney, experice, expericelevel, charmtotal, charmlevel, "
    "is_gamevip, paylevelname, frozen, needs_activation, created_at";

// Expects a row that Step has already reached. The two flags are stored as integers, and any value
// but 0 reads as true.
Account ReadAccount(const Statement& row) {
  Account a;
  a.uin = row.Int(0);
  a.nickname = row.Text(1);
  a.loginSecret = row.Text(2);
  a.rosemoney = row.Int(3);
  a.experice = row.Int(4);
  a.expericeLevel = row.Int(5);
  a.charmtotal = row.Int(6);
  a.charmLevel = row.Int(7);
  a.isGamevip = row.Int(8);
  a.paylevelname = row.Text(9);
  a.frozen = row.Int(10) != 0;
  a.needsActivation = row.Int(11) != 0;
  a.createdAt = row.Int(12);
  return a;
}

}  // namespace

// The limit of ten characters also keeps the sum far below the 64-bit maximum. Leading zeros are
// accepted and count towards the ten: "0000012345" gives 12345, while "0", "+5" and "12 " give
// nothing.
std::optional<std::int64_t> ParseAccountNumber(std::string_view text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::int64_t uin = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uin = uin * 10 + (c - '0');
  }
  if (uin <= 0) return std::nullopt;
  return uin;
}

// Uses the last four digits without padding, so 10005 ends in "5", and different accounts can get
// the same nickname.
std::string DefaultNickname(std::int64_t uin) { return "花匠" + std::to_string(uin % 10000); }

// Pads with zeros but never cuts: 12345 becomes "o0000012345", and a number of more than ten
// digits keeps them all. SignedInUin compares against this exact text.
std::string UinCookieValue(std::int64_t uin) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "o%010lld", static_cast<long long>(uin));
  return buffer;
}

std::string LoginCookies::CookieHeader() const { return "uin=" + uin + "; skey=" + skey; }

std::vector<std::string> LoginCookies::SetCookieHeaders() const {
  return {"uin=" + uin + "; Path=/", "skey=" + skey + "; Path=/"};
}

World::World(const Clock& clock)
    : clock_(clock), verifications_(clock), loginAttempts_(clock) {}

World::~World() { Close(); }

bool World::Open(const std::string& path, std::string* error) {
  std::lock_guard lock(mutex_);
  if (!db_.Open(path, error)) return false;
  // When the schema cannot be brought up to date the world is closed again, so IsOpen does not
  // report a world whose tables do not fit this code.
  if (!Migrate(error)) {
    db_.Close();
    return false;
  }
  return true;
}

void World::Close() {
  std::lock_guard lock(mutex_);
  db_.Close();
}

bool World::IsOpen() const {
  std::lock_guard lock(mutex_);
  return db_.IsOpen();
}

int World::SchemaVersion() const {
  std::lock_guard lock(mutex_);
  Statement version = db_.Prepare("PRAGMA user_version;");
  return version.Step() ? static_cast<int>(version.Int(0)) : 0;
}

// Uses the connection directly, so the caller must hold the lock and have opened the database.
bool World::Migrate(std::string* error) {
  const auto& steps = WorldMigrations();
  int version = 0;
  {
    // The inner block ends this statement before the steps run, so that no open query stands in
    // the way of schema changes.
    Statement query = db_.Prepare("PRAGMA user_version;");
    if (!query.Step()) {
      if (error != nullptr) *error = "cannot read the world's version: " + db_.LastError();
      return false;
    }
    version = static_cast<int>(query.Int(0));
  }
  // A version equal to the number of steps is up to date, and the loop below then does nothing.
  if (version > static_cast<int>(steps.size())) {
    if (error != nullptr) {
      *error = "the world file has version " + std::to_string(version) +
               ", newer than this server knows (" + std::to_string(steps.size()) + ")";
    }
    return false;
  }
  for (; version < static_cast<int>(steps.size()); ++version) {
    std::string stepError;
    const bool ok = db_.Transaction([&] {
      return db_.Execute(steps[version], &stepError) &&
             db_.Execute("PRAGMA user_version = " + std::to_string(version + 1) + ";", &stepError);
    });
    if (!ok) {
      if (error != nullptr) {
        *error =
            "cannot bring the world to version " + std::to_string(version + 1) + ": " + stepError;
      }
      return false;
    }
  }
  return true;
}

bool World::CreateAccount(std::int64_t uin, std::string_view password, std::string_view nickname) {
  if (uin <= 0) return false;
  // The secret is worked out before the transaction, so the lock is not held for the hashing. A
  // password that yields no secret is refused.
  const std::string secret = LoginSecretFromPassword(password);
  if (secret.empty()) return false;
  return Transaction([&](Database& db) {
    const bool created =
        db.Prepare(
              "INSERT INTO accounts (uin, nickname, login_secret, rosemoney, paylevelname, "
              "created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
            .BindAll(uin, nickname, secret, kStartingGold, kStartingTitle, clock_.UnixSeconds())
            .Run();
    // Runs in the transaction of the insert, so the account and its goods are committed together.
    if (created) GiveStartingGoods(db, uin);
    return created;
  });
}

// The result stays empty both when the account is absent and when the world is closed.
std::optional<Account> World::FindAccount(std::int64_t uin) const {
  std::optional<Account> found;
  Read([&](const Database& db) {
    Statement query =
        db.Prepare("SELECT " + std::string(kAccountColumns) + " FROM accounts WHERE uin = ?1");
    query.Bind(1, uin);
    if (query.Step()) found = ReadAccount(query);
  });
  return found;
}

bool World::UpdateAccount(const Account& a) {
  return Transaction([&](Database& db) {
    const bool ok =
        db.Prepare(
              "UPDATE accounts SET nickname = ?2, login_secret = ?3, rosemoney = ?4, "
              "experice = ?5, expericelevel = ?6, charmtotal = ?7, charmlevel = ?8, "
              "is_gamevip = ?9, paylevelname = ?10, frozen = ?11, needs_activation = ?12 "
              "WHERE uin = ?1")
            .BindAll(a.uin, a.nickname, a.loginSecret, a.rosemoney, a.experice, a.expericeLevel,
                     a.charmtotal, a.charmLevel, a.isGamevip, a.paylevelname,
                     std::int64_t{a.frozen}, std::int64_t{a.needsActivation})
            .Run();
    // An UPDATE that matches no row still succeeds, so the count of changed rows is what reveals a
    // missing account.
    return ok && db.Changes() == 1;
  });
}

bool World::SetPassword(std::int64_t uin, std::string_view password) {
  const std::string secret = LoginSecretFromPassword(password);
  if (secret.empty()) return false;
  return Transaction([&](Database& db) {
    return db.Prepare("UPDATE accounts SET login_secret = ?2 WHERE uin = ?1")
               .BindAll(uin, secret)
               .Run() &&
           db.Changes() == 1;
  });
}

LoginCookies World::StartLogin(std::int64_t uin) {
  LoginCookies cookies;
  const std::string skey = NewLoginKey();
  // Held across both transactions, so no other thread sees the new login beside the older ones.
  std::lock_guard lock(mutex_);
  const bool ok = Transaction([&](Database& db) {
    // A missing account ends the transaction with false, which leaves both cookies empty for the
    // caller.
    Statement exists = db.Prepare("SELECT 1 FROM accounts WHERE uin = ?1");
    exists.Bind(1, uin);
    if (!exists.Step()) return false;
    return db.Prepare("INSERT INTO sessions (skey, uin, created_at) VALUES (?1, ?2, ?3)")
        .BindAll(skey, uin, clock_.UnixSeconds())
        .Run();
  });
  if (ok) {
    // A fresh login ends the account's older ones.
    EndLoginsOfExcept(uin, skey);
    cookies.uin = UinCookieValue(uin);
    cookies.skey = skey;
  }
  return cookies;
}

std::string World::CreateLogin(std::int64_t uin) {
  const LoginCookies cookies = StartLogin(uin);
  // An empty skey is StartLogin's sign of failure; without this test the caller would get a header
  // with empty cookies.
  return cookies.skey.empty() ? std::string() : cookies.CookieHeader();
}

std::optional<std::int64_t> World::SignedInUin(std::string_view cookieHeader) {
  const auto skey = CookieFromHeader(cookieHeader, "skey");
  const auto uinCookie = CookieFromHeader(cookieHeader, "uin");
  if (!skey || skey->empty() || !uinCookie) return std::nullopt;
  // Covers the lookup, the idle check and the note of the new use, so the login cannot be ended by
  // another thread in between.
  std::lock_guard lock(mutex_);
  std::optional<std::int64_t> uin;
  std::int64_t startedAt = 0;
  Read([&](const Database& db) {
    Statement query = db.Prepare("SELECT uin, created_at FROM sessions WHERE skey = ?1");
    query.Bind(1, *skey);
    if (query.Step()) {
      uin = query.Int(0);
      startedAt = query.Int(1);
    }
  });
  // The whole cookie text must match, padding included: "o12345" is refused for account 12345. A
  // mismatch does not count as a use.
  if (!uin || UinCookieValue(*uin) != *uinCookie) return std::nullopt;
  const std::int64_t now = clock_.UnixSeconds();
  const auto lastUse = loginLastUse_.find(*skey);
  const std::int64_t last = lastUse != loginLastUse_.end() ? lastUse->second : startedAt;
  // The limit itself is already too long: with 7200 seconds and a last use at 5000, a request at
  // 12199 passes and one at 12200 ends the login.
  if (now - last >= loginIdleLimit_.count()) {
    EndLogin(*skey);
    return std::nullopt;
  }
  // Noted in memory only, so a signed-in request costs no database write.
  loginLastUse_[*skey] = now;
  return uin;
}

void World::SetLoginIdleLimit(std::chrono::seconds limit) {
  // Applies to running logins as well, from their next check on.
  std::lock_guard lock(mutex_);
  loginIdleLimit_ = limit;
}

int World::EndLogin(std::string_view skey) {
  int ended = 0;
  std::lock_guard lock(mutex_);
  Transaction([&](Database& db) {
    const bool ok = db.Prepare("DELETE FROM sessions WHERE skey = ?1").BindAll(skey).Run();
    // Read straight after the DELETE, because a later change would replace the count.
    ended = db.Changes();
    return ok;
  });
  loginLastUse_.erase(std::string(skey));
  return ended;
}

int World::EndLoginsOf(std::int64_t uin) { return EndLoginsOfExcept(uin, ""); }

int World::EndLoginsOfExcept(std::int64_t uin, std::string_view keep) {
  int ended = 0;
  std::lock_guard lock(mutex_);
  Transaction([&](Database& db) {
    // The keys must be read before the DELETE, which removes the only record of which ones belong
    // to uin. Both statements use the same condition, so table and memory lose the same logins.
    Statement query = db.Prepare("SELECT skey FROM sessions WHERE uin = ?1 AND skey <> ?2");
    query.BindAll(uin, keep);
    while (query.Step()) loginLastUse_.erase(query.Text(0));
    const bool ok =
        db.Prepare("DELETE FROM sessions WHERE uin = ?1 AND skey <> ?2").BindAll(uin, keep).Run();
    ended = db.Changes();
    return ok;
  });
  return ended;
}

// This and the two methods below do not take the world's lock, since verifications_ has its own,
// and they work even while the world is closed.
std::string World::StartVerification(std::string_view code, std::string_view address,
                                     std::string_view previousToken) {
  return verifications_.Start(code, address, previousToken);
}

std::optional<std::string> World::VerificationCode(std::string_view token) const {
  return verifications_.Find(token);
}

std::optional<std::string> World::TakeVerification(std::string_view token) {
  return verifications_.Take(token);
}

// work runs with the lock held, so other threads wait until it returns, but it may itself call
// methods of World on the same thread. On a closed world it is not run and the result is false.
bool World::Transaction(const std::function<bool(Database&)>& work) {
  std::lock_guard lock(mutex_);
  if (!db_.IsOpen()) return false;
  return db_.Transaction([&] { return work(db_); });
}

void World::Read(const std::function<void(const Database&)>& work) const {
  std::lock_guard lock(mutex_);
  // work is skipped without a sign to the caller, so results it fills in must start out as
  // "nothing found", as in FindAccount and SignedInUin.
  if (!db_.IsOpen()) return;
  work(db_);
}

}  // namespace floravin::server
