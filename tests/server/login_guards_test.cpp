// The web login's guards against floods: picture codes bound per client, password guesses
// slowed per account and address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/world/login_attempts.h"
#include "server/world/verification_codes.h"
#include "support/local_server.h"

namespace floravin::server {
namespace {

using namespace std::chrono_literals;

class VerificationCodesTest : public ::testing::Test {
 protected:
  ManualClock clock_{test::DefaultServerTestTime()};
  VerificationCodes codes_{clock_};
};

TEST_F(VerificationCodesTest, AFloodFromOneAddressPushesOutOnlyItsOwnCodes) {
  const std::string user = codes_.Start("USER", "127.0.0.1");
  const std::string firstOfFlood = codes_.Start("FLOO", "127.0.0.2");
  std::string lastOfFlood;
  for (int i = 0; i < 10000; ++i) lastOfFlood = codes_.Start("FLOO", "127.0.0.2");
  EXPECT_EQ(codes_.Find(user), "USER");
  EXPECT_FALSE(codes_.Find(firstOfFlood)) << "the flooder's oldest made room";
  EXPECT_EQ(codes_.Find(lastOfFlood), "FLOO");
  EXPECT_EQ(codes_.Count(), 1 + 64u) << "one address holds 64 codes at most";
}

TEST_F(VerificationCodesTest, AtCapacityTheAddressHoldingMostGivesUpItsOldest) {
  // 60 codes at one address, 9 940 spread over others at 50 each (40 at the last): full.
  std::vector<std::string> big;
  for (int i = 0; i < 60; ++i) big.push_back(codes_.Start("BIGG", "10.0.0.1"));
  std::vector<std::string> firstOfEach;
  for (int i = 0; i < 9940; ++i) {
    const std::string token = codes_.Start("SMAL", "10.1." + std::to_string(i / 50) + ".1");
    if (i % 50 == 0) firstOfEach.push_back(token);
  }
  ASSERT_EQ(codes_.Count(), 10000u);
  const std::string newcomer = codes_.Start("NEWC", "10.2.0.1");
  EXPECT_EQ(codes_.Count(), 10000u);
  EXPECT_EQ(codes_.Find(newcomer), "NEWC");
  EXPECT_FALSE(codes_.Find(big[0]));
  EXPECT_EQ(codes_.Find(big[1]), "BIGG");
  for (const std::string& token : firstOfEach) EXPECT_EQ(codes_.Find(token), "SMAL");
}

TEST_F(VerificationCodesTest, ANewPictureForACookieReplacesItsLastCode) {
  const std::string first = codes_.Start("AAAA", "127.0.0.1");
  const std::string second = codes_.Start("BBBB", "127.0.0.1", first);
  EXPECT_FALSE(codes_.Find(first));
  EXPECT_EQ(codes_.Find(second), "BBBB");
  // A token the store does not know (made up, spent or expired) replaces nothing.
  const std::string third = codes_.Start("CCCC", "127.0.0.3", "not-a-token");
  EXPECT_EQ(codes_.Take(second), "BBBB");
  const std::string fourth = codes_.Start("DDDD", "127.0.0.1", second);
  EXPECT_EQ(codes_.Find(third), "CCCC");
  EXPECT_EQ(codes_.Find(fourth), "DDDD");
  EXPECT_EQ(codes_.Count(), 2u);
}

TEST(LoginAttempts, WrongPasswordsFromOneAddressMakeItWaitLongerEachTime) {
  ManualClock clock{test::DefaultServerTestTime()};
  LoginAttempts attempts(clock);
  // The wait after each wrong password in a row, each tried once the last wait is over.
  const std::vector<std::int64_t> waits = {0, 0, 0, 2, 4, 8, 16, 32, 64, 128, 256, 300, 300};
  for (std::size_t i = 0; i < waits.size(); ++i) {
    SCOPED_TRACE(i);
    const LoginAttempts::Slowed slowed = attempts.NoteWrongPassword(10001, "127.0.0.2");
    EXPECT_EQ(slowed.seconds, waits[i]);
    EXPECT_FALSE(slowed.wholeAccount);
    EXPECT_EQ(attempts.WaitLeft(10001, "127.0.0.2"), waits[i]);
    EXPECT_EQ(attempts.WaitLeft(10001, "127.0.0.1"), 0) << "another address is not held up";
    EXPECT_EQ(attempts.WaitLeft(10002, "127.0.0.2"), 0) << "nor another account";
    clock.Advance(std::chrono::seconds(waits[i]));
  }
  attempts.NoteSuccess(10001, "127.0.0.2");
  EXPECT_EQ(attempts.NoteWrongPassword(10001, "127.0.0.2").seconds, 0) << "a new run";
  // A run left alone for an hour starts again.
  attempts.NoteWrongPassword(10001, "127.0.0.2");
  attempts.NoteWrongPassword(10001, "127.0.0.2");
  clock.Advance(1h);
  EXPECT_EQ(attempts.NoteWrongPassword(10001, "127.0.0.2").seconds, 0);
}

TEST(LoginAttempts, WrongPasswordsFromManyAddressesMakeTheAccountWait) {
  ManualClock clock{test::DefaultServerTestTime()};
  LoginAttempts attempts(clock);
  // Two wrong passwords from each of six addresses: none of them waits on its own account
  // of it, but from the eleventh wrong password on the account waits, longer each time.
  const struct {
    const char* address;
    std::int64_t wait;
    bool wholeAccount;
  } steps[] = {
      {"10.0.0.1", 0, false}, {"10.0.0.1", 0, false}, {"10.0.0.2", 0, false},
      {"10.0.0.2", 0, false}, {"10.0.0.3", 0, false}, {"10.0.0.3", 0, false},
      {"10.0.0.4", 0, false}, {"10.0.0.4", 0, false}, {"10.0.0.5", 0, false},
      {"10.0.0.5", 0, false}, {"10.0.0.6", 2, true},  {"10.0.0.6", 4, true},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.address);
    const LoginAttempts::Slowed slowed = attempts.NoteWrongPassword(10001, step.address);
    EXPECT_EQ(slowed.seconds, step.wait);
    EXPECT_EQ(slowed.wholeAccount, step.wholeAccount);
    EXPECT_EQ(attempts.WaitLeft(10001, "127.0.0.1"), step.wait) << "the owner's address too";
    clock.Advance(std::chrono::seconds(step.wait));
  }
  // Twelve wrong passwords from one address never slow the account as a whole.
  for (int i = 0; i < 12; ++i) {
    attempts.NoteWrongPassword(10002, "10.0.0.9");
    clock.Advance(300s);
  }
  EXPECT_EQ(attempts.WaitLeft(10002, "127.0.0.1"), 0);
  EXPECT_GT(attempts.NoteWrongPassword(10002, "10.0.0.9").seconds, 0);
  EXPECT_EQ(attempts.WaitLeft(10002, "127.0.0.1"), 0);
}

}  // namespace
}  // namespace floravin::server
