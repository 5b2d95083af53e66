#include "net/game_call.h"

#include <gtest/gtest.h>

#include <string>

#include "support/local_server.h"
#include "text/text_ops.h"

namespace floravin {
namespace {

TEST(GameCallBody, AlwaysBeginsWithTheFixedField) {
  EXPECT_EQ(GameCallBody("&benew0908=1&selforfriend=0"),
            "gprand=0.1897265613079071&benew0908=1&selforfriend=0");
  EXPECT_EQ(GameCallBody("gifttype=3&benew0908=1"),
            "gprand=0.1897265613079071&gifttype=3&benew0908=1");
  EXPECT_EQ(GameCallBody(""), "gprand=0.1897265613079071");
}

TEST(GameCallUrl, PutsTheCgiUnderTheGameServersBase) {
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
  EXPECT_EQ(answer.Field("resultstr"), "\"您还没有登录\"");
}

TEST_F(GameCallTest, DeadServerGivesAnEmptyFailure) {
  const ServiceAddresses services = Services();
  server_.server().Stop();

  const GameAnswer answer = GameCall(services, "rosary0903_dig_pet", "&benew0908=1");

  EXPECT_EQ(answer.Text(), "");
  EXPECT_FALSE(answer.Succeeded());
  EXPECT_EQ(answer.FailureReason(), "");
  EXPECT_TRUE(answer.Document().Empty());
}

}  // namespace
}  // namespace floravin
