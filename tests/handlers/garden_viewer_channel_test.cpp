// The garden viewer's channel: the bytes of its messages, and reading them back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handlers/garden_viewer_page.h"

namespace floravin {
namespace {

// The flags are positional bools in the order subdomains, secure, httpOnly, with the path between
// the first two, so a swapped argument still compiles. An expires of 0 is written to the channel
// as a plain 0.
Cookie MakeCookie(std::string name, std::string value, std::string domain, bool subdomains,
                  std::string path, bool secure, bool httpOnly, std::int64_t expires) {
  Cookie cookie;
  cookie.name = std::move(name);
  cookie.value = std::move(value);
  cookie.domain = std::move(domain);
  cookie.includeSubdomains = subdomains;
  cookie.path = std::move(path);
  cookie.secure = secure;
  cookie.httpOnly = httpOnly;
  cookie.expires = expires;
  return cookie;
}

TEST(GardenViewerChannel, ALoadIsTheFolderThePageItsCookiesAndLoadOneLineEach) {
  // The two cookies cover both ends of the flag field. The first has no flag set and is written as
  // "-"; the second has subdomains, secure and httpOnly set and is written as "dsh". A cookie line
  // holds name, value, domain, path, flags and expiry, in that order.
  const GardenPage page{
      "http://127.0.0.1:8080/",
      {MakeCookie("uin", "o0000010001", "127.0.0.1", false, "/", false, false, 0),
       MakeCookie("skey", "@Ab3", "qq.com", true, "/cgi-bin", true, true, 1893456000)}};
  EXPECT_EQ(ViewerLoadMessages(page, "/home/u/.local/share/floravin"),
            "folder\t/home/u/.local/share/floravin\n"
            "page\thttp://127.0.0.1:8080/\n"
            "cookie\tuin\to0000010001\t127.0.0.1\t/\t-\t0\n"
            "cookie\tskey\t@Ab3\tqq.com\t/cgi-bin\tdsh\t1893456000\n"
            "load\n");
  // After a new login: no folder, the page and the new cookies.
  EXPECT_EQ(ViewerLoadMessages(GardenPage{"http://h/", {}}), "page\thttp://h/\nload\n");
  // A message without fields is its bare kind and a line end, with no tab after it.
  EXPECT_EQ(ViewerLine("raise"), "raise\n");
  EXPECT_EQ(ViewerLine("failed", {"http://h/"}), "failed\thttp://h/\n");
}

TEST(GardenViewerChannel, TabsLineEndsAndBackslashesInAFieldAreEscapedAndComeBackWhole) {
  struct Case {
    std::string field;
    std::string written;
  };
  // The fourth case is a backslash followed by the letter t. Doubling the backslash keeps it
  // distinct from an escaped tab, so reading it back gives two characters and not a tab. The empty
  // field still gets its tab, which tells one empty field from no field at all.
  const std::vector<Case> cases = {
      {"a\tb", "x\ta\\tb\n"},
      {"a\nb", "x\ta\\nb\n"},
      {"C:\\data", "x\tC:\\\\data\n"},
      {"\\t", "x\t\\\\t\n"},
      {"trailing\\", "x\ttrailing\\\\\n"},
      {"", "x\t\n"},
      {"花园 /家", "x\t花园 /家\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    EXPECT_EQ(ViewerLine("x", {c.field}), c.written);
    ViewerMessageReader reader;
    reader.Append(c.written);
    const auto message = reader.Next();
    ASSERT_TRUE(message);
    EXPECT_EQ(*message, (ViewerMessage{"x", {c.field}}));
    // A second message here would mean that an escaped line end had been taken for a real one.
    EXPECT_FALSE(reader.Next());
  }
}

TEST(GardenViewerChannel, TheReaderHandsOutOnlyWholeLinesWhateverTheChunks) {
  ViewerMessageReader reader;
  reader.Append("load");
  EXPECT_FALSE(reader.Next()) << "no line end yet";
  // This chunk finishes the line begun by "load" and starts the next one with "rais", so the
  // reader has to keep a remainder on both sides of a line end.
  reader.Append("ed\thttp://h/\nrais");
  EXPECT_EQ(reader.Next(), (ViewerMessage{"loaded", {"http://h/"}}));
  EXPECT_FALSE(reader.Next());
  reader.Append("ed\nshown\n");
  EXPECT_EQ(reader.Next(), (ViewerMessage{"raised", {}}));
  EXPECT_EQ(reader.Next(), (ViewerMessage{"shown", {}}));
  EXPECT_FALSE(reader.Next());
}

// The viewer's side: the messages up to a load give back the page the program sent.
TEST(GardenViewerChannel, TheViewerBuildsThePageFromTheMessagesBeforeALoad) {
  // The tab inside the value takes the escaping through the whole path, from the written messages
  // back to the cookie.
  const Cookie skey = MakeCookie("skey", "@a\tb", "qq.com", true, "/", true, false, 1893456000);
  const Cookie uin = MakeCookie("uin", "o1", "127.0.0.1", false, "/", false, true, 0);
  ViewerMessageReader reader;
  reader.Append(ViewerLoadMessages(GardenPage{"http://old/", {uin}}, "/data") +
                ViewerLoadMessages(GardenPage{"http://new/", {skey, uin}}) +
                "cookie\tshort\n"    // a cookie missing fields is passed over
                "unknown\tx\n"       // as is a message of an unknown kind
                "page\thttp://last/\n"
                "load\n");
  ViewerLoad load;
  std::vector<GardenPage> loaded;
  // Take returns true just for the message that completes a load. The page is copied at that
  // moment because the following messages go on to change the same ViewerLoad.
  while (auto message = reader.Next()) {
    if (load.Take(*message)) loaded.push_back(load.page);
  }
  // The second load carries no folder line, so the folder of the first one has to survive it.
  EXPECT_EQ(load.folder, "/data");
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[0].address, "http://old/");
  EXPECT_EQ(loaded[0].cookies, std::vector<Cookie>{uin});
  EXPECT_EQ(loaded[1].address, "http://new/");
  EXPECT_EQ(loaded[1].cookies, (std::vector<Cookie>{skey, uin})) << "the old login forgotten";
  EXPECT_EQ(loaded[2].address, "http://last/");
  // The last page came with a cookie line too short to use, and the cookies of the page before it
  // must not leak into this one.
  EXPECT_TRUE(loaded[2].cookies.empty());
}

}  // namespace
}  // namespace floravin
