// The floravin-server program: starts, tells its address, answers, stops on a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "http_test_client.h"
#include "login/password_digest.h"
#include "raw_http.h"
#include "server_process.h"
#include "text/gbk.h"

namespace floravin::test {
namespace {

// A server that has been stopped cannot serve the next round, so each signal gets a process of its
// own.
TEST(ServerProgram, PrintsItsAddressAnswersAndStopsOnSignals) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    // Port 0 lets the system pick a free port, so runs side by side cannot collide. The real
    // number is known only from the line the program prints.
    ServerProcess server({"--listen", "127.0.0.1:0"});
    ASSERT_TRUE(server.Started());
    const std::string line = server.ReadLine();
    const std::string prefix = "floravin-server listening on http://127.0.0.1:";
    // Searching backwards from position 0 can match only at the start, so this is a starts-with
    // check. It also guards the substr below, which throws when the line is shorter than the
    // prefix.
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    const int port = std::stoi(line.substr(prefix.size()));
    ASSERT_GT(port, 0);

    HttpTestClient client("127.0.0.1", port);
    const auto result = client.Post("/cgi-bin/rosary0909_get_init_first_self",
                                    "gprand=0.1897265613079071&benew0908=1&selforfriend=0",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_NE(result->body.find(Utf8ToGbk("您还没有登录")), std::string::npos);
    // SignalAndWait reports a death by signal as 128 plus its number, so a program that did not
    // handle SIGTERM would give 143 here. 0 means it ended by its own normal exit.
    EXPECT_EQ(server.SignalAndWait(signal), 0);
  }
}

// The same request goes out twice. With a count of 1 the first call uses up the busy answer, and
// the second gets the ordinary reply for someone not logged in.
TEST(ServerProgram, KnobFlagsApply) {
  ServerProcess server(
      {"--listen", "127.0.0.1:0", "--knob-busy", "--knob-path", "/cgi-bin/", "--knob-count", "1"});
  const std::string line = server.ReadLine();
  const int port = std::stoi(line.substr(line.rfind(':') + 1));
  HttpTestClient client("127.0.0.1", port);
  const auto first = client.Post("/cgi-bin/rosary0904_gain", "gprand=1", "text/plain");
  const auto second = client.Post("/cgi-bin/rosary0904_gain", "gprand=1", "text/plain");
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_NE(first->body.find(Utf8ToGbk("系统内部繁忙")), std::string::npos);
  EXPECT_NE(second->body.find(Utf8ToGbk("您还没有登录")), std::string::npos);
  EXPECT_EQ(server.SignalAndWait(SIGTERM), 0);
}

TEST(ServerProgram, ChaosFaultsGameCallsAndPrintsEachFault) {
  // 1000 is the top of the accepted range (BadArgumentsFail has 1001 refused), so the single game
  // call below is sure to be faulted.
  ServerProcess server({"--listen", "127.0.0.1:0", "--chaos", "7", "--chaos-rate", "1000"});
  const std::string line = server.ReadLine();
  const int port = std::stoi(line.substr(line.rfind(':') + 1));
  HttpTestClient client("127.0.0.1", port);
  const auto picture = client.Get("/getimage");
  ASSERT_TRUE(picture) << "the login is never faulted";
  EXPECT_EQ(picture->body.substr(0, 2), "BM");
  client.Post("/cgi-bin/rosary0904_gain", "gprand=1", "application/x-www-form-urlencoded");
  // ReadLine takes one byte at a time, so the address line read earlier swallowed nothing of this
  // one. It waits until the program writes a line or closes its output.
  const std::string fault = server.ReadLine();
  EXPECT_EQ(fault.rfind("chaos ", 0), 0u) << fault;
  EXPECT_NE(fault.find(" fault "), std::string::npos) << fault;
  EXPECT_TRUE(fault.ends_with(" /cgi-bin/rosary0904_gain")) << fault;
  EXPECT_EQ(server.SignalAndWait(SIGTERM), 0);
}

TEST(ServerProgram, AddedAccountSignsInWithItsPassword) {
  // The fixed code lets the test work out the digest without reading the picture.
  ServerProcess server({"--listen", "127.0.0.1:0", "--fixed-code", "ABCD", "--add-account", "10001",
                        "rose123", "小花"});
  const std::string line = server.ReadLine();
  const int port = std::stoi(line.substr(line.rfind(':') + 1));
  HttpTestClient client("127.0.0.1", port);
  // One whole login: fetch a picture, keep its cookie, post the digest. A step without an answer
  // returns a plain text that holds neither expected phrase, so the check fails and shows where it
  // stopped.
  const auto login = [&](const std::string& password) {
    const auto picture = client.Get("/getimage?aid=15004501&0.518484995593388");
    if (!picture) return std::string("no picture");
    const std::string cookie = picture->Header("Set-Cookie");
    // Only the name=value part goes back to the server: "a=b; Path=/" is cut to "a=b".
    const HttpHeaders headers = {{"Cookie", cookie.substr(0, cookie.find(';'))}};
    const auto answer = client.Post(
        "/login", headers, "u=10001&p=" + PasswordDigest(password, "ABCD") + "&verifycode=ABCD",
        "application/x-www-form-urlencoded");
    return answer ? answer->body : std::string("no answer");
  };
  EXPECT_NE(login("rose123").find("登陆成功"), std::string::npos);
  EXPECT_NE(login("rose124").find("您输入的密码有误"), std::string::npos);
  EXPECT_EQ(server.SignalAndWait(SIGTERM), 0);
}

TEST(ServerProgram, LimitFlagsApply) {
  ServerProcess server({"--listen", "127.0.0.1:0", "--max-body-bytes", "100", "--max-connections",
                        "2"});
  const int port = server.ReadPort();
  ASSERT_GT(port, 0);
  const std::string head = "POST /login HTTP/1.1\r\nHost: x\r\nConnection: close\r\n";
  // 101 bytes is one over the limit and 100 is exactly on it, so the pair pins the limit as
  // inclusive.
  EXPECT_EQ(RawExchange(port, head + "Content-Length: 101\r\n\r\n" + std::string(101, 'u')),
            "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(RawExchange(port, head + "Content-Length: 100\r\n\r\n" + std::string(100, 'u'))
                .substr(0, 17),
            "HTTP/1.1 200 OK\r\n");
  // Two idle connections fill the server; a third client takes the older one's place.
  const int first = ConnectToLoopback(port);
  const int second = ConnectToLoopback(port);
  EXPECT_EQ(RawExchange(port, "GET /nothing HTTP/1.1\r\nConnection: close\r\n\r\n").substr(0, 24),
            "HTTP/1.1 404 Not Found\r\n");
  char byte;
  // recv gives 0 when the other side has closed. Had the server kept this connection, the 5 second
  // timeout set by ConnectToLoopback would give -1 instead.
  EXPECT_EQ(::recv(first, &byte, 1, 0), 0) << "closed to make room";
  ::close(first);
  ::close(second);
  EXPECT_EQ(server.SignalAndWait(SIGTERM), 0);
}

TEST(ServerProgram, BadArgumentsFail) {
  // The cases cover values out of range, values that are not numbers, missing values, an unknown
  // flag, and a chaos rate given without chaos itself.
  const std::vector<std::vector<std::string>> cases = {
      {"--listen", "nonsense"},
      {"--listen", "127.0.0.1:70000"},
      {"--frobnicate"},
      {"--knob-count", "0"},
      {"--world"},
      {"--add-account", "12ab", "pw", "name"},
      {"--add-account", "10001", "pw"},
      {"--session-idle-minutes", "0"},
      {"--session-idle-minutes", "soon"},
      {"--chaos", "x"},
      {"--chaos-rate", "5"},
      {"--chaos", "1", "--chaos-rate", "1001"},
      {"--chaos", "1", "--chaos-lapse-after", "0"},
      {"--max-connections", "0"},
      {"--max-body-bytes", "64k"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
    ServerProcess server(args);
    // Signal 0 delivers nothing, so this only waits for the program to end by itself. One that
    // started serving would still run after 500 polls of 10 ms and give -1.
    EXPECT_EQ(server.SignalAndWait(0), 2);
  }
}

}  // namespace
}  // namespace floravin::test
