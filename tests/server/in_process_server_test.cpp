/*
 * Checks what WelcomeNewPlayer leaves in a world file for an unknown player, a known one and an
 * account without a login secret. Each test lets the in-process server go out of scope, then opens
 * the same file with a World of its own, so the expectations read what was stored and not what the
 * server held in memory.
 */
#include "server/in_process_server.h"

#include <gtest/gtest.h>

#include "login/password_digest.h"
#include "server/world/world.h"
#include "support/temp_folder.h"

namespace floravin {
namespace {

// The program's own server makes a new player's account with the password the player
// typed, so every later login checks that password.
TEST(InProcessServer, WelcomesANewPlayerWithThePasswordTyped) {
  testing::TempFolder folder;
  const auto worldFile = folder.Path() / "world.sqlite";
  {
    std::string error;
    auto running = server::StartInProcessServer({.worldFile = worldFile}, error);
    ASSERT_TRUE(running) << error;
    running->WelcomeNewPlayer("10001", "rose");
    running->WelcomeNewPlayer("10001", "not-rose");  // known: left alone
    running->WelcomeNewPlayer("12ab", "rose");       // not a number: nothing
  }
  ManualClock clock;
  server::World world(clock);
  ASSERT_TRUE(world.Open(worldFile.string()));
  const auto account = world.FindAccount(10001);
  ASSERT_TRUE(account.has_value());
  // Had the second welcome replaced the password, the secret of "not-rose" would stand here.
  EXPECT_EQ(account->loginSecret, LoginSecret("rose"));
}

// The option is on by default, as the test above gets its account without naming it.
TEST(InProcessServer, WelcomesNobodyWhenAskedNotTo) {
  testing::TempFolder folder;
  const auto worldFile = folder.Path() / "world.sqlite";
  {
    std::string error;
    auto running =
        server::StartInProcessServer({.worldFile = worldFile, .registerOnLogin = false}, error);
    ASSERT_TRUE(running) << error;
    running->WelcomeNewPlayer("10001", "rose");
  }
  ManualClock clock;
  server::World world(clock);
  ASSERT_TRUE(world.Open(worldFile.string()));
  EXPECT_FALSE(world.FindAccount(10001).has_value());
}

TEST(InProcessServer, AnAccountWithoutPasswordTakesTheFirstOneTyped) {
  testing::TempFolder folder;
  const auto worldFile = folder.Path() / "world.sqlite";
  {
    ManualClock clock;
    server::World world(clock);
    ASSERT_TRUE(world.Open(worldFile.string()));
    ASSERT_TRUE(world.CreateAccount(10001, "", "小花"));
    auto account = world.FindAccount(10001);
    // Clearing the secret by hand makes the account one without a password, whatever CreateAccount
    // stores for an empty one.
    account->loginSecret.clear();
    ASSERT_TRUE(world.UpdateAccount(*account));
  }
  {
    std::string error;
    auto running = server::StartInProcessServer({.worldFile = worldFile}, error);
    ASSERT_TRUE(running) << error;
    // The account exists already, so this welcome must fill in its secret rather than create
    // anything.
    running->WelcomeNewPlayer("10001", "rose");
  }
  ManualClock clock;
  server::World world(clock);
  ASSERT_TRUE(world.Open(worldFile.string()));
  EXPECT_EQ(world.FindAccount(10001)->loginSecret, LoginSecret("rose"));
}

}  // namespace
}  // namespace floravin
