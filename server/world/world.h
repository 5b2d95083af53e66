#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/clock.h"
#include "server/world/login_attempts.h"
#include "server/world/sqlite_db.h"
#include "server/world/verification_codes.h"

// The game world of the local server: accounts, the players' logins and every player's game
// state, kept in one SQLite database (a file, or memory for tests). All access goes
// through World, which guards the connection with one lock; every change runs in a
// transaction.
//
// Game features keep their own state in their own tables: add a migration to
// world_schema.cpp (append only) and reach the tables through Transaction() or Read().
namespace floravin::server {

struct Account {
  std::int64_t uin = 0;
  std::string nickname;
  std::string loginSecret;     // upper-case hex of MD5(MD5(MD5(password))), see login_secret.h
  std::int64_t rosemoney = 0;  // gold
  std::int64_t experice = 0;   // experience points
  std::int64_t expericeLevel = 0;
  std::int64_t charmtotal = 0;  // charm points
  std::int64_t charmLevel = 0;
  std::int64_t isGamevip = 0;  // blue-diamond level, 0 for none
  std::string paylevelname;    // title
  bool frozen = false;
  bool needsActivation = false;
  std::int64_t createdAt = 0;  // Unix seconds on the world's clock
};

// The cookies that carry a login: "uin" ("o" + the number in ten digits) and "skey".
struct LoginCookies {
  std::string uin;
  std::string skey;
  // "uin=o0000012345; skey=@..." as a Cookie request header carries it.
  std::string CookieHeader() const;
  // The values of the Set-Cookie headers that hand the login to a client (Path=/).
  std::vector<std::string> SetCookieHeaders() const;
};

// The "uin" cookie value for an account number: "o" followed by at least ten digits.
std::string UinCookieValue(std::int64_t uin);

// An account number as typed: one to ten digits, above zero; none otherwise.
std::optional<std::int64_t> ParseAccountNumber(std::string_view text);

// The nickname of an account made without one.
std::string DefaultNickname(std::int64_t uin);

// How long a login lives without use unless the server is told otherwise.
inline constexpr std::chrono::seconds kDefaultLoginIdleLimit = std::chrono::hours(2);

class World {
 public:
  explicit World(const Clock& clock);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Opens the world at path (created when missing) and brings its schema up to date; an
  // empty path opens a private in-memory world. False with a reason in error when the
  // file cannot be opened or was written by a newer server.
  bool Open(const std::string& path, std::string* error = nullptr);
  void Close();
  bool IsOpen() const;
  // The schema version of the open world (PRAGMA user_version).
  int SchemaVersion() const;
  const Clock& clock() const { return clock_; }

  // --- Accounts
  // Creates an account with the starting values of a new player; false when the number is
  // not positive or already taken. Stores the login secret, never the password.
  bool CreateAccount(std::int64_t uin, std::string_view password, std::string_view nickname);
  std::optional<Account> FindAccount(std::int64_t uin) const;
  // Writes every field of an existing account (createdAt excepted); false when absent.
  bool UpdateAccount(const Account& account);
  bool SetPassword(std::int64_t uin, std::string_view password);

  // --- Players' logins (each one an skey in the login cookies)
  // Starts a login for an existing account and ends its older ones; empty cookies when there
  // is no such account.
  LoginCookies StartLogin(std::int64_t uin);
  // StartLogin(uin).CookieHeader(): the text a test puts into its client's cookie jar.
  std::string CreateLogin(std::int64_t uin);
  // The account a request's Cookie header is signed in as: its "skey" must name a live
  // login and its "uin" cookie must name the same account. Counts as a use of the login; a
  // login unused for the idle limit has ended (and is removed here).
  std::optional<std::int64_t> SignedInUin(std::string_view cookieHeader);
  // How long a login lives without use (kDefaultLoginIdleLimit unless set). The last use
  // is held in memory; a login not used since the world was opened counts from its
  // start.
  void SetLoginIdleLimit(std::chrono::seconds limit);
  // Ends one login (by its skey) or all logins of an account; returns how many ended.
  int EndLogin(std::string_view skey);
  int EndLoginsOf(std::int64_t uin);

  // --- Verification pictures (held in memory, see verification_codes.h)
  // Remembers the code shown in a verification picture to the client at address, in place
  // of the code behind the client's previous token; returns the token that the
  // "verifysession" cookie carries.
  std::string StartVerification(std::string_view code, std::string_view address = {},
                                std::string_view previousToken = {});
  std::optional<std::string> VerificationCode(std::string_view token) const;
  // The code behind token, forgotten in the same transaction: of several logins that arrive
  // at once with one token, only one gets the code.
  std::optional<std::string> TakeVerification(std::string_view token);

  // --- Wrong passwords per account and address, for slowing password guessing
  LoginAttempts& loginAttempts() { return loginAttempts_; }

  // --- Access for game features
  // Runs work in one transaction under the world's lock: committed when it returns true,
  // rolled back when it returns false or throws. Nested calls are savepoints.
  bool Transaction(const std::function<bool(Database&)>& work);
  // Runs read-only work under the world's lock.
  void Read(const std::function<void(const Database&)>& work) const;

 private:
  bool Migrate(std::string* error);
  // Ends the logins of uin (all, or all but keep) and forgets their last uses.
  int EndLoginsOfExcept(std::int64_t uin, std::string_view keep);

  const Clock& clock_;
  mutable std::recursive_mutex mutex_;
  Database db_;
  std::chrono::seconds loginIdleLimit_ = kDefaultLoginIdleLimit;
  std::unordered_map<std::string, std::int64_t> loginLastUse_;  // by skey; under mutex_
  VerificationCodes verifications_;
  LoginAttempts loginAttempts_;
};

// Schema steps, in order; step i brings the world from version i to i + 1 (world_schema.cpp).
const std::vector<std::string_view>& WorldMigrations();

}  // namespace floravin::server
