/*
 * Checks how the server's answers are written and how request fields are read, by comparing exact
 * strings. Answers are chained together member by member, rendered as UTF-8 JSON and then
 * converted whole to GBK. The form and cookie tests feed in raw text and look at the decoded
 * values, including malformed input.
 */
#include "server/routes/answer.h"

#include <gtest/gtest.h>

#include "server/http/form_fields.h"
#include "text/gbk.h"

namespace floravin::server {
namespace {

TEST(Answer, MembersInOrderNumbersAsDigitsTextsEscaped) {
  JsonArray plots;
  plots.Object(Answer().Number("id", 1)).Number(2).Text("三");
  const Answer answer = Answer::Success()
                            .Number("uin", 10001)
                            .Number("negative", -7)
                            .NumberText("price", "1.50")
                            .NumberText("notanumber", "1.5.0")
                            .Text("usernic", "a\"b\\c\nd\x01")
                            .Object("inner", Answer().Text("k", "v"))
                            .Array("plots", plots)
                            .Raw("raw", "[]");
  EXPECT_EQ(answer.Json(),
            R"({"result":0,"resultstr":"操作成功","uin":10001,"negative":-7,"price":1.50,)"
            R"("notanumber":"1.5.0","usernic":"a\"b\\c\nd\u0001","inner":{"k":"v"},)"
            R"("plots":[{"id":1},2,"三"],"raw":[]})");
  EXPECT_EQ(answer.Gbk(), Utf8ToGbk(answer.Json()));
}

TEST(Answer, RefusalCarriesTheReasonInGbk) {
  EXPECT_EQ(Answer::Refusal("您还没有登录").Gbk(),
            Utf8ToGbk(R"({"result":-1,"resultstr":"您还没有登录"})"));
  // Only Success and Refusal put in a result; a plain Answer starts empty.
  EXPECT_EQ(Answer().Json(), "{}");
}

TEST(Answer, JsonNumbers) {
  for (const char* good : {"0", "-1", "12", "1.50", "3e5", "-0.5E-2"}) {
    EXPECT_TRUE(IsJsonNumber(good)) << good;
  }
  for (const char* bad : {"", "-", "01", "1.", ".5", "1e", "+1", "12a", " 1"}) {
    EXPECT_FALSE(IsJsonNumber(bad)) << bad;
  }
}

TEST(FormFields, ParsesBodiesAndQueries) {
  const FormFields form =
      FormFields::Parse("gprand=0.1897265613079071&benew0908=1&uin=10001&name=a%20b+c&flag&=x&&");
  EXPECT_EQ(form.Get("gprand"), "0.1897265613079071");
  EXPECT_EQ(form.Int("uin"), 10001);
  EXPECT_EQ(form.Get("name"), "a b c");
  EXPECT_TRUE(form.Has("flag"));
  EXPECT_EQ(form.Get("flag"), "");
  EXPECT_FALSE(form.Int("flag"));
  EXPECT_FALSE(form.Int("gprand")) << "not a whole number";
  EXPECT_FALSE(form.Has("missing"));
  // Five named fields plus the nameless "=x"; the empty pieces after the last two ampersands do
  // not count.
  EXPECT_EQ(form.All().size(), 6u);
  // A piece without an equals sign becomes a name, and All keeps the order sent.
  EXPECT_EQ(FormFields::Parse("aid=15004501&0.518484995593388").All()[1].first,
            "0.518484995593388");
  // Broken or cut-off escapes stay as they were written.
  EXPECT_EQ(PercentDecode("%E7%8E%AB%zz%4"), "玫%zz%4");
}

TEST(FormFields, CookieHeader) {
  // The value runs from the first equals sign to the semicolon, so it may contain another one.
  EXPECT_EQ(CookieFromHeader("a=1; skey=@x=y;uin=o1", "skey"), "@x=y");
  EXPECT_EQ(CookieFromHeader("a=1; skey=@x=y;uin=o1", "uin"), "o1");
  // The whole name must match, not just its end.
  EXPECT_FALSE(CookieFromHeader("askey=1", "skey"));
  EXPECT_FALSE(CookieFromHeader("", "skey"));
}

}  // namespace
}  // namespace floravin::server
