#include "net/http_client.h"

#include <gtest/gtest.h>

#include <climits>

namespace floravin {
namespace {

struct UrlCase {
  const char* url;
  const char* host;
  const char* path;
  int port;
};

TEST(UrlParts, SplitsHostPathAndPort) {
  const UrlCase cases[] = {
      {"HTTP://Game.Example.COM:8080/cgi-bin/x?a=1&b=/2", "game.example.com", "/cgi-bin/x?a=1&b=/2",
       8080},
      {"hTtP://Game.Example.COM", "game.example.com", "/", 80},
      {"http://game.example.com/", "game.example.com", "/", 80},
      {"game.example.com/cgi-bin/x?a=1", "game.example.com", "/cgi-bin/x?a=1", 80},
      {"127.0.0.1:8081", "127.0.0.1", "/", 8081},
      {"Localhost:8081/a/b", "localhost", "/a/b", 8081},
      // Only http is a scheme: anything else reads as a host up to the first "/".
      {"https://secure.example.com/x", "https", "//secure.example.com/x", 0},
      // A host that also occurs inside the scheme is found where the host begins.
      {"http://tp/index", "tp", "/index", 80},
      {"http://h:81", "h", "/", 81},
  };
  for (const UrlCase& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(UrlHost(c.url), c.host);
    EXPECT_EQ(UrlPath(c.url), c.path);
    EXPECT_EQ(UrlPort(c.url), c.port);
  }
}

TEST(UrlParts, PortIsTheLeadingNumberOfThePortText) {
  EXPECT_EQ(UrlPort("http://a.com:8080x/"), 8080);
  EXPECT_EQ(UrlPort("http://a.com:/"), 0);
  EXPECT_EQ(UrlPort("http://a.com:99999999999999999999/"), INT_MAX);
}

}  // namespace
}  // namespace floravin
