#include "net/request_headers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace floravin {
namespace {

constexpr char kUrl[] = "http://game.example.com/cgi-bin/x";
const std::string kReferer = std::string("Referer: ") + kUrl + "\r\n";

TEST(RequestHeaderBlock, CompletesTheCallersLinesWhereTheyLackOne) {
  struct Case {
    const char* extra;
    std::string expected;
  };
  const Case cases[] = {
      {"", kDefaultAcceptLine + kReferer + kAcceptLanguageLine},
      // Letter case is ignored: a lower-case accept line keeps the default one out.
      {"accept: text/html\r\n", "accept: text/html\r\n" + kReferer + kAcceptLanguageLine},
      {"REFERER: http://elsewhere/\r\nAccept-language: zh-cn\r\n",
       std::string("REFERER: http://elsewhere/\r\nAccept-language: zh-cn\r\n") +
           kDefaultAcceptLine},
      // A last line without its line end gets one before anything is added.
      {"X-Test: 1",
       std::string("X-Test: 1\r\n") + kDefaultAcceptLine + kReferer + kAcceptLanguageLine},
  };
  for (const Case& c : cases) EXPECT_EQ(RequestHeaderBlock(kUrl, c.extra), c.expected) << c.extra;
}

TEST(HeaderLines, SplitsAtLineEndsAndDropsEmptyLines) {
  EXPECT_EQ(HeaderLines("A: 1\r\n\r\nB: 2\nC: 3"),
            (std::vector<std::string>{"A: 1", "B: 2", "C: 3"}));
  EXPECT_TRUE(HeaderLines("").empty());
}

}  // namespace
}  // namespace floravin
