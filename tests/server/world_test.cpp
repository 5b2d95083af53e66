/*
 * Exercises World, which keeps the accounts, logins, verification codes and game tables. Most
 * tests open a fresh world on a clock that moves only when told to, so expiry can be checked to
 * the minute. Logins are stored in the world and outlive a reopening, while codes stay out of its
 * tables. The tests at the end work on real files: closing and reopening, a process that dies
 * right after its commits, and files that must be refused.
 */
#include "server/world/world.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "server/world/login_secret.h"
#include "support/local_server.h"
#include "support/temp_folder.h"

namespace floravin::server {
namespace {

class WorldTest : public ::testing::Test {
 protected:
  // A fatal failure here makes googletest skip the test body, so no test runs on a world that did
  // not open.
  void SetUp() override { ASSERT_TRUE(world_.Open("")); }
  // Declared before world_, which is built from it.
  ManualClock clock_{test::DefaultServerTestTime()};
  World world_{clock_};
};

TEST(LoginSecret, TripleMd5OverRawDigests) {
  // Upper-case hex of MD5(MD5(MD5("123456"))), each round over the previous raw 16 bytes.
  EXPECT_EQ(LoginSecretFromPassword("123456"), "D9B1D618649C47AAE08B04529ECE4763");
  // The digest is worked out from the stored secret and the code alone, so checking a login does
  // not need the password.
  EXPECT_EQ(ExpectedLoginDigest("D9B1D618649C47AAE08B04529ECE4763", "abCD"),
            "3329120AEA04E028598FF1527E115BD5")
      << "the code counts in upper case";
  // Non-ASCII characters count as the low byte of their UTF-16 unit: 密 (U+5BC6) is C6,
  // 码 (U+7801) is 01.
  EXPECT_EQ(LoginSecretFromPassword("密码"), "C3C0552B1894B5FCE2DDD16F90961C6E");
  EXPECT_EQ(Md5UpperHex(""), "D41D8CD98F00B204E9800998ECF8427E");
}

TEST_F(WorldTest, NewAccountStoresTheSecretAndStartingValues) {
  ASSERT_TRUE(world_.CreateAccount(10001, "123456", "小花"));
  const auto account = world_.FindAccount(10001);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->nickname, "小花");
  // The same value as in the LoginSecret test: the account holds the digest of "123456", not the
  // password.
  EXPECT_EQ(account->loginSecret, "D9B1D618649C47AAE08B04529ECE4763");
  EXPECT_GT(account->rosemoney, 0);
  EXPECT_EQ(account->experice, 0);
  EXPECT_EQ(account->paylevelname, "初级花匠");
  EXPECT_FALSE(account->frozen);
  // Exact equality works because the manual clock stands still between the two readings.
  EXPECT_EQ(account->createdAt, clock_.UnixSeconds());

  EXPECT_FALSE(world_.CreateAccount(10001, "other", "again")) << "number taken";
  // Account numbers must be above zero.
  EXPECT_FALSE(world_.CreateAccount(0, "x", "zero"));
  EXPECT_FALSE(world_.CreateAccount(-5, "x", "negative"));
  EXPECT_FALSE(world_.FindAccount(10002));
}

TEST_F(WorldTest, UpdateAccountWritesEveryField) {
  ASSERT_TRUE(world_.CreateAccount(10001, "123456", "小花"));
  Account changed = *world_.FindAccount(10001);
  changed.nickname = "大花 \"引号\"";
  // Larger than 32 bits can hold (4294967295 at most), so a narrower type anywhere on the way
  // would show.
  changed.rosemoney = 123456789012;
  changed.experice = 301;
  changed.expericeLevel = 2;
  changed.charmtotal = 12;
  changed.charmLevel = 3;
  changed.isGamevip = 4;
  changed.paylevelname = "中级花匠";
  changed.frozen = true;
  changed.needsActivation = true;
  ASSERT_TRUE(world_.UpdateAccount(changed));
  // Read anew from the world, so the checks below compare stored values, not the object that was
  // just filled in.
  const Account stored = *world_.FindAccount(10001);
  EXPECT_EQ(stored.nickname, changed.nickname);
  EXPECT_EQ(stored.rosemoney, changed.rosemoney);
  EXPECT_EQ(stored.experice, 301);
  EXPECT_EQ(stored.expericeLevel, 2);
  EXPECT_EQ(stored.charmtotal, 12);
  EXPECT_EQ(stored.charmLevel, 3);
  EXPECT_EQ(stored.isGamevip, 4);
  EXPECT_EQ(stored.paylevelname, "中级花匠");
  EXPECT_TRUE(stored.frozen);
  EXPECT_TRUE(stored.needsActivation);

  // The number is what selects the row. An unknown one must be refused, not turned into a new
  // account.
  changed.uin = 99999;
  EXPECT_FALSE(world_.UpdateAccount(changed)) << "no such account";
  ASSERT_TRUE(world_.SetPassword(10001, "654321"));
  EXPECT_EQ(world_.FindAccount(10001)->loginSecret, LoginSecretFromPassword("654321"));
}

TEST_F(WorldTest, LoginsResolveCookies) {
  ASSERT_TRUE(world_.CreateAccount(10001, "pw", "a"));
  const LoginCookies cookies = world_.StartLogin(10001);
  // The number is padded with zeros to ten digits after the "o". A longer one is written in full,
  // as the eleven digits at the end of this test show.
  EXPECT_EQ(cookies.uin, "o0000010001");
  ASSERT_EQ(cookies.skey.size(), 21u);
  EXPECT_EQ(cookies.skey[0], '@');
  EXPECT_EQ(cookies.CookieHeader(), "uin=o0000010001; skey=" + cookies.skey);
  EXPECT_EQ(
      cookies.SetCookieHeaders(),
      (std::vector<std::string>{"uin=o0000010001; Path=/", "skey=" + cookies.skey + "; Path=/"}));
  EXPECT_EQ(world_.SignedInUin(cookies.CookieHeader()), 10001);
  // The order of the cookies, stray spaces and an unknown cookie must not matter.
  EXPECT_EQ(world_.SignedInUin("x=1;  skey=" + cookies.skey + " ;uin=o0000010001"), 10001);

  const LoginCookies other = world_.StartLogin(10001);
  EXPECT_NE(other.skey, cookies.skey) << "each login its own key";
  EXPECT_FALSE(world_.SignedInUin(cookies.CookieHeader())) << "a fresh login ends the older one";
  EXPECT_EQ(world_.SignedInUin(other.CookieHeader()), 10001);
  // EndLogin returns how many logins it ended. It is 1 because the older login was already gone.
  EXPECT_EQ(world_.EndLogin(other.skey), 1);
  EXPECT_FALSE(world_.SignedInUin(other.CookieHeader()));

  EXPECT_TRUE(world_.StartLogin(424242).skey.empty()) << "no account, no login";
  // CreateLogin returns the finished Cookie header as one string, empty when there is no account.
  EXPECT_EQ(world_.CreateLogin(424242), "");
  EXPECT_EQ(UinCookieValue(12345678901), "o12345678901");
}

TEST_F(WorldTest, LoginsEndAfterTheIdleLimitCountedFromTheLastUse) {
  ASSERT_TRUE(world_.CreateAccount(10001, "pw", "a"));
  world_.SetLoginIdleLimit(std::chrono::minutes(10));
  const std::string cookie = world_.CreateLogin(10001);
  clock_.Advance(std::chrono::minutes(9));
  EXPECT_EQ(world_.SignedInUin(cookie), 10001);
  clock_.Advance(std::chrono::minutes(9));
  // 18 minutes after the login and past the limit of 10, but only 9 since the last use: each
  // successful lookup starts the idle time again.
  EXPECT_EQ(world_.SignedInUin(cookie), 10001);
  clock_.Advance(std::chrono::minutes(10));
  // Exactly 10 minutes without use is already too long.
  EXPECT_FALSE(world_.SignedInUin(cookie));
  // The lookup that found the login expired also removed it, so there is nothing left to end.
  EXPECT_EQ(world_.EndLoginsOf(10001), 0) << "the ended login is gone from the world";
}

TEST_F(WorldTest, VerificationCodesAreHeldUpToTheirCapacity) {
  const std::string first = world_.StartVerification("AAAA");
  std::string last;
  // Together with the first code this makes one more than the capacity, so exactly one has to go.
  for (std::size_t i = 0; i < VerificationCodes::kCapacity; ++i) {
    last = world_.StartVerification("BBBB");
  }
  EXPECT_FALSE(world_.VerificationCode(first)) << "the oldest made room";
  EXPECT_EQ(world_.VerificationCode(last), "BBBB");
  // Starts at -1 so that a query that fails cannot pass for a count of 0.
  std::int64_t rows = -1;
  world_.Read([&](const Database& db) {
    Statement count = db.Prepare("SELECT COUNT(*) FROM verifications");
    if (count.Step()) rows = count.Int(0);
  });
  EXPECT_EQ(rows, 0) << "codes are never written to the world";
}

TEST_F(WorldTest, VerificationCodesAreForgottenAfterAnHour) {
  const std::string token = world_.StartVerification("ABCD");
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(world_.VerificationCode(token), "ABCD");
  // One minute past the hour that a code is kept.
  clock_.Advance(std::chrono::minutes(61));
  const std::string later = world_.StartVerification("WXYZ");
  EXPECT_FALSE(world_.VerificationCode(token)) << "expired code dropped";
  EXPECT_EQ(world_.VerificationCode(later), "WXYZ");
  // VerificationCode only looks, so the code was still there after the line above.
  // TakeVerification hands it out and removes it.
  EXPECT_EQ(world_.TakeVerification(later), "WXYZ");
  EXPECT_FALSE(world_.VerificationCode(later));
  EXPECT_FALSE(world_.TakeVerification(later))
      << "a code is spent by the first login that takes it";
}

TEST_F(WorldTest, FailedTransactionChangesNothing) {
  ASSERT_TRUE(world_.CreateAccount(10001, "pw", "a"));
  const bool committed = world_.Transaction([](Database& db) {
    db.Prepare("UPDATE accounts SET rosemoney = 5 WHERE uin = ?1").BindAll(10001).Run();
    return false;
  });
  EXPECT_FALSE(committed);
  EXPECT_NE(world_.FindAccount(10001)->rosemoney, 5);

  // A failing inner step rolls back only itself.
  world_.Transaction([&](Database& db) {
    db.Prepare("UPDATE accounts SET rosemoney = 7 WHERE uin = ?1").BindAll(10001).Run();
    // The inner result is ignored on purpose: the outer function still returns true and commits
    // its own change.
    world_.Transaction([](Database& inner) {
      inner.Prepare("UPDATE accounts SET experice = 9 WHERE uin = ?1").BindAll(10001).Run();
      return false;
    });
    return true;
  });
  EXPECT_EQ(world_.FindAccount(10001)->rosemoney, 7);
  // The 9 written by the inner step is undone, while the outer 7 stays.
  EXPECT_EQ(world_.FindAccount(10001)->experice, 0);
}

TEST_F(WorldTest, InputNeverBecomesSql) {
  // Pasted into a statement, the quote would close the string and the rest would run as SQL. As a
  // bound value it is plain text and comes back unchanged.
  const std::string nasty = "x'); DROP TABLE accounts; --";
  ASSERT_TRUE(world_.CreateAccount(10001, nasty, nasty));
  EXPECT_EQ(world_.FindAccount(10001)->nickname, nasty);
  // Pasted into a query, this key would make the condition true for every row. As a value it
  // matches no login.
  EXPECT_FALSE(world_.SignedInUin("uin=o0000010001; skey=' OR '1'='1"));
}

TEST(WorldFile, SurvivesClosingAndReopening) {
  testing::TempFolder folder;
  const std::string path = (folder.Path() / "world.db").string();
  ManualClock clock(test::DefaultServerTestTime());
  std::string cookie;
  {
    World world(clock);
    std::string error;
    ASSERT_TRUE(world.Open(path, &error)) << error;
    EXPECT_EQ(world.SchemaVersion(), static_cast<int>(WorldMigrations().size()));
    ASSERT_TRUE(world.CreateAccount(10001, "123456", "小花"));
    cookie = world.CreateLogin(10001);
    ASSERT_TRUE(world.Transaction([](Database& db) {
      return db.Prepare("INSERT INTO warehouse (uin, plant_id, count) VALUES (?1, ?2, ?3)")
          .BindAll(10001, 21, 12)
          .Run();
    }));
    // No Close(): the process may die at any moment after a commit.
  }
  World reopened(clock);
  std::string error;
  ASSERT_TRUE(reopened.Open(path, &error)) << error;
  const auto account = reopened.FindAccount(10001);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->nickname, "小花");
  EXPECT_EQ(account->loginSecret, LoginSecretFromPassword("123456"));
  // The login itself is in the file, so a cookie handed out before the restart still works.
  EXPECT_EQ(reopened.SignedInUin(cookie), 10001);
  // Starts at 0, so a missing row fails the check below.
  std::int64_t count = 0;
  reopened.Read([&](const Database& db) {
    Statement query = db.Prepare("SELECT count FROM warehouse WHERE uin = ?1 AND plant_id = ?2");
    query.BindAll(10001, 21);
    if (query.Step()) count = query.Int(0);
  });
  EXPECT_EQ(count, 12);
}

TEST(WorldFile, CommittedChangesSurviveAKilledProcess) {
  testing::TempFolder folder;
  const std::string path = (folder.Path() / "killed.db").string();
  // The fork comes before this test opens a World, as an SQLite connection must not be carried
  // across a fork.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child commits and dies at once: no close, no checkpoint, no destructors.
    ManualClock clock;
    auto* world = new World(clock);
    // The child reports through its exit status, since a failed assertion there would not reach
    // the parent's test result.
    const bool ok = world->Open(path) && world->CreateAccount(10001, "pw", "活着") &&
                    world->SetPassword(10001, "pw2");
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  // Waits until the child is gone, so the file is opened only after its writer has died.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  ManualClock clock;
  World world(clock);
  ASSERT_TRUE(world.Open(path));
  const auto account = world.FindAccount(10001);
  ASSERT_TRUE(account);
  EXPECT_EQ(account->nickname, "活着");
  // Setting the password was the child's last commit, so this shows that nothing was lost right up
  // to the exit.
  EXPECT_EQ(account->loginSecret, LoginSecretFromPassword("pw2"));
}

TEST(WorldFile, RefusesAWorldFromANewerServer) {
  testing::TempFolder folder;
  const std::string path = (folder.Path() / "newer.db").string();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Far above the number of migrations, which is what World takes as its own schema version.
  sqlite3_exec(db, "PRAGMA user_version = 999;", nullptr, nullptr, nullptr);
  sqlite3_close(db);

  ManualClock clock;
  World world(clock);
  std::string error;
  EXPECT_FALSE(world.Open(path, &error));
  // The message has to name the version it found, so that the reader can tell why the file was
  // refused.
  EXPECT_NE(error.find("999"), std::string::npos) << error;
  EXPECT_FALSE(world.IsOpen());
  EXPECT_FALSE(world.FindAccount(1)) << "a closed world answers nothing, without crashing";
}

TEST(WorldFile, RefusesAFileThatIsNoDatabase) {
  testing::TempFolder folder;
  const std::string path = (folder.Path() / "junk.db").string();
  testing::WriteFileBytes(path,
                          "this is not a database, just some text that is long enough to matter");
  ManualClock clock;
  World world(clock);
  std::string error;
  // SQLite does not look at a file's content when it is merely opened, so World::Open has to read
  // from it to notice that it is no database.
  EXPECT_FALSE(world.Open(path, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace floravin::server
