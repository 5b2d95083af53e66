/*
 * Follows a game call from the body and URL built for it to the judged answer. GameCallBody and
 * GameCallUrl are tried alone, then GameCall runs against a local server whose recorded requests
 * show what was sent and whose knobs make chosen paths fail. The last case also turns on the
 * program's shared trace and reads its file after turning it off.
 */
#include "net/game_call.h"

#include <gtest/gtest.h>

#include <string>

#include "log/diagnostic_trace.h"
#include "server/http/knobs.h"
#include "support/local_server.h"
#include "support/temp_folder.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

TEST(GameCallBody, AlwaysBeginsWithTheFixedField) {
  // The caller's fields may come with or without a leading "&": one joins them to the fixed field
  // either way, and empty input adds none.
  EXPECT_EQ(GameCallBody("&benew0908=1&selforfriend=0"),
            "gprand=0.1897265613079071&benew0908=1&selforfriend=0");
  EXPECT_EQ(GameCallBody("gifttype=3&benew0908=1"),
            "gprand=0.1897265613079071&gifttype=3&benew0908=1");
  EXPECT_EQ(GameCallBody(""), "gprand=0.1897265613079071");
}

TEST(GameCallUrl, PutsTheCgiUnderTheGameServersBase) {
  // Only the game address differs from the rest, so a URL built from another service's base would
  // show up here.
  ServiceAddresses services = ServiceAddresses::AllAt("http://login.example:81");
  services.game = "http://127.0.0.1:8080";
  EXPECT_EQ(GameCallUrl(services, "rosary0904_gain"),
            "http://127.0.0.1:8080/cgi-bin/rosary0904_gain");
}

class GameCallTest : public test::LocalServerTest {
 protected:
  ServiceAddresses Services() { return ServiceAddresses::AllAt(server_.BaseUrl()); }
};

TEST_F(GameCallTest, PostsTheBodyToTheCgiPath) {
  GameCall(Services(), "rosary0909_get_init_first_self", "&benew0908=1&selforfriend=0");

  const auto sent = server_.requests().LastTo("/cgi-bin/rosary0909_get_init_first_self");
  // Stops the case here if nothing arrived, as the lines below dereference the optional.
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(sent->method, "POST");
  EXPECT_EQ(sent->body, "gprand=0.1897265613079071&benew0908=1&selforfriend=0");
  EXPECT_EQ(sent->Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(GameCallTest, AnswerWithoutLoginIsAFailureWithItsReason) {
  const GameAnswer answer = GameCall(Services(), "rosary0904_gain", "&benew0908=2&soilid=1");

  EXPECT_TRUE(Contains(answer.Text(), "您还没有登录")) << answer.Text();
  EXPECT_FALSE(answer.Succeeded());
  EXPECT_EQ(answer.FailureReason(), "您还没有登录");
  // Field keeps the JSON quotes that FailureReason takes off.
  EXPECT_EQ(answer.Field("resultstr"), "\"您还没有登录\"");
}

TEST_F(GameCallTest, DeadServerGivesAnEmptyFailure) {
  // The address is taken while the server still runs; after Stop the same address no longer
  // answers.
  const ServiceAddresses services = Services();
  server_.server().Stop();

  const GameAnswer answer = GameCall(services, "rosary0903_dig_pet", "&benew0908=1");

  EXPECT_EQ(answer.Text(), "");
  EXPECT_FALSE(answer.Succeeded());
  EXPECT_EQ(answer.FailureReason(), "");
  // An empty text still gives a document that can be asked, just one with nothing in it.
  EXPECT_TRUE(answer.Document().Empty());
}

// Each way a call can fail is told apart (Fault), while the log's words for it stay the two
// they always were; an answer that came but cannot be read goes to the trace with its text.
TEST_F(GameCallTest, AFailedCallKeepsItsCause) {
  ServiceAddresses dead;
  {
    // A server that ran and was stopped leaves a port where nothing listens, so the call is
    // refused at once and does not wait for a time limit.
    test::LocalServer stopped;
    dead = ServiceAddresses::AllAt(stopped.BaseUrl());
    stopped.server().Stop();
  }
  // Each knob is tied to one path on the live server, so the rows do not disturb each other.
  // rosary0904_plant_action has none and gets the ordinary refusal, and the first row may reuse
  // rosary0904_gain because it goes to the dead address.
  server_.knobs().Drop("/cgi-bin/rosary0904_steal");
  server_.knobs().Set(server::KnobFault::kServerError, "/cgi-bin/rosary0903_dig_pet");
  server_.knobs().Garbage("/cgi-bin/rosary0904_gain");
  // Fault and FailureText can differ in kind: the 500 row has the fault kHttpStatus, yet its words
  // say the answer is unreadable, since the error page gives no reason.
  const struct {
    const char* what;
    ServiceAddresses services;
    const char* cgi;
    CallFault fault;
    std::string faultText;
    long status;
    std::string failureText;
  } cases[] = {
      {"nothing listens", dead, "rosary0904_gain", CallFault::kRefused, "connection refused", 0,
       "服务器没有应答!"},
      {"dropped", Services(), "rosary0904_steal", CallFault::kNoAnswer, "no answer", 0,
       "服务器没有应答!"},
      {"server error", Services(), "rosary0903_dig_pet", CallFault::kHttpStatus,
       "HTTP status 500", 500, "服务器的应答无法读取!"},
      {"garbage", Services(), "rosary0904_gain", CallFault::kUnreadable, "unreadable answer", 200,
       "服务器的应答无法读取!"},
      {"refused by the game", Services(), "rosary0904_plant_action", CallFault::kNone, "", 200,
       "您还没有登录"},
  };
  testing::TempFolder folder;
  const auto traceFile = folder.Path() / "trace.log";
  ASSERT_TRUE(ProgramTrace().Enable(traceFile));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GameAnswer answer = GameCall(c.services, c.cgi, "&benew0908=1");
    EXPECT_EQ(answer.Fault(), c.fault);
    EXPECT_EQ(answer.FaultText(), c.faultText);
    EXPECT_EQ(answer.Status(), c.status);
    EXPECT_EQ(answer.FailureText(), c.failureText);
  }
  // Turned off before the file is read, and so that later tests do not write to it.
  ProgramTrace().Disable();

  const std::string trace = testing::ReadFileBytes(traceFile);
  // The garbage came with status 200, so the exchange succeeded and the game call itself makes
  // this entry. The dropped call is traced with its URL and the exchange's cause.
  EXPECT_NE(trace.find("] game call rosary0904_gain: unreadable answer\n"), std::string::npos)
      << trace;
  EXPECT_NE(trace.find("/cgi-bin/rosary0904_steal: no answer\n"), std::string::npos) << trace;
  EXPECT_EQ(trace.find("rosary0904_plant_action"), std::string::npos)
      << "a readable refusal is no fault";
}

}  // namespace
}  // namespace floravin
