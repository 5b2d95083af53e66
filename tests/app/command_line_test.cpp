/*
 * Tests the reading of the command line on plain argument lists, without starting the program.
 * ParseCommandLine returns the options together with an error text that is empty on success.
 * WantsNoDisplay answers from the same arguments but passes over what the parser would refuse, so
 * the two must agree on which options take a value. HelpText is checked against the parser, so
 * that help and options stay in step.
 */
#include "program/command_line.h"

#include <gtest/gtest.h>

namespace floravin {
namespace {

// Mixes "--name value" with "--name=value" in one list, so a value taken wrongly would also upset
// the options after it.
TEST(CommandLine, ReadsEveryOptionInBothForms) {
  const auto parsed = ParseCommandLine(
      {"--headless", "--home", "/data", "--server=http://127.0.0.1:8080/", "--login-server",
       "HTTP://login:81", "--game-server=https://game", "--number", "10001", "--password=a b",
       "--code", "ABCD", "--run-for=5", "--idle", "--relogin"});
  ASSERT_EQ(parsed.error, "");
  const ProgramOptions& o = parsed.options;
  EXPECT_TRUE(o.headless);
  EXPECT_TRUE(o.idle);
  EXPECT_TRUE(o.relogin);
  EXPECT_FALSE(o.demo);
  EXPECT_FALSE(o.help);
  EXPECT_EQ(o.home, "/data");
  EXPECT_EQ(o.server, "http://127.0.0.1:8080");  // trailing "/" dropped
  // A scheme in capitals is accepted and kept as typed.
  EXPECT_EQ(o.loginServer, "HTTP://login:81");
  EXPECT_EQ(o.gameServer, "https://game");
  EXPECT_EQ(o.number, "10001");
  EXPECT_EQ(o.password, "a b");
  EXPECT_EQ(o.code, "ABCD");
  EXPECT_EQ(o.runForSeconds, 5);
}

TEST(CommandLine, NothingGivenMeansTheWindowWithDefaults) {
  const auto parsed = ParseCommandLine({});
  EXPECT_EQ(parsed.error, "");
  EXPECT_FALSE(parsed.options.headless);
  // An option not given stays without a value, which differs from an empty one.
  EXPECT_FALSE(parsed.options.server.has_value());
  EXPECT_FALSE(parsed.options.runForSeconds.has_value());
}

TEST(CommandLine, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    std::string errorPart;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--home"}, "--home needs a value"},
      {{"--server", "ftp://x"}, "--server needs an http:// or https:// address"},
      {{"--server", "http://"}, "--server needs"},
      {{"--game-server", "127.0.0.1:80"}, "--game-server needs"},
      {{"--number", "12a"}, "--number needs a QQ number"},
      {{"--number", "12345678901"}, "--number needs a QQ number"},
      {{"--run-for", "-1"}, "--run-for needs whole seconds"},
      {{"--run-for", "1.5"}, "--run-for needs whole seconds"},
      {{"--code="}, "--code needs"},
      {{"--idle=yes"}, "--idle takes no value"},
      {{"--demo", "--number", "10001"}, "--demo signs in"},
      {{"--demo", "--server", "http://h"}, "--demo signs in"},
  };
  for (const Case& c : cases) {
    const auto parsed = ParseCommandLine(c.args);
    // Each errorPart has some text, so a case accepted by mistake, with an empty error, fails here
    // too.
    EXPECT_NE(parsed.error.find(c.errorPart), std::string::npos)
        << "args[0]=" << c.args[0] << " error=" << parsed.error;
  }
}

TEST(CommandLine, HeadlessAndHelpNeedNoDisplay) {
  EXPECT_TRUE(WantsNoDisplay({"--headless"}));
  EXPECT_TRUE(WantsNoDisplay({"--home", "/x", "--help"}));
  EXPECT_TRUE(WantsNoDisplay({"-h"}));
  EXPECT_FALSE(WantsNoDisplay({"--demo"}));
  EXPECT_FALSE(WantsNoDisplay({}));
  // Options of Qt's own (taken out of the arguments later) do not get in the way.
  EXPECT_TRUE(WantsNoDisplay({"-platform", "offscreen", "--headless"}));
  // The number is one the parser refuses, yet the question of the display is still answered.
  EXPECT_TRUE(WantsNoDisplay({"--number", "abc", "--headless"}));
}

// The argument after an option that takes a value belongs to that option, even when it looks like
// a flag; a --headless after that value counts again.
TEST(CommandLine, AnOptionsValueIsNeverTakenForHeadlessOrHelp) {
  for (const char* value : {"-h", "--help", "--headless"}) {
    EXPECT_FALSE(WantsNoDisplay({"--password", value})) << value;
    EXPECT_FALSE(WantsNoDisplay({"--number", "10001", "--home", value})) << value;
    EXPECT_TRUE(WantsNoDisplay({"--password", value, "--headless"})) << value;
  }
  EXPECT_EQ(ParseCommandLine({"--password", "-h"}).options.password, "-h");
}

// The list is written by hand, so a new option needs adding here to be covered.
TEST(CommandLine, HelpDocumentsEveryOption) {
  const std::string help = HelpText();
  for (const char* option : {"--headless", "--home", "--server", "--login-server", "--game-server",
                             "--number", "--password", "--code", "--run-for", "--idle",
                             "--relogin", "--demo", "--help"}) {
    // Finding "--server" cannot succeed by way of "--login-server", which has only one dash before
    // "server".
    EXPECT_NE(help.find(option), std::string::npos) << option;
    // Every option the help names is one the parser takes.
    EXPECT_EQ(ParseCommandLine({option}).error.find("unknown option"), std::string::npos)
        << option;
  }
}

}  // namespace
}  // namespace floravin
