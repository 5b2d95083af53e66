/*
 * Builds the signed-in session that game tests run in, and turns the log and the server's requests
 * into plain lists to compare.
 */
#include "support/game_session.h"

#include "net/cookie_jar.h"
#include "net/http_client.h"
#include "text/text_ops.h"
#include "window/control_layout.h"
#include "window/main_window_layout.h"

namespace floravin::test {

GameSessionTest::GameSessionTest()
    : session_{clock_,    log_,   window_,   records_,
               dialogs_,  program_, lanes_, settings_,
               ServiceAddresses::AllAt(server_.BaseUrl())} {
  // The controls need their starting state before any game work reads them.
  FillInitialState(MainWindowLayout(), window_);
  SignInClient(kPlayer);
}

GameSessionTest::~GameSessionTest() {
  // Tasks may still be using the session and the cookies. The jar outlives the fixture, so it is
  // emptied for the next test.
  lanes_.WaitIdle();
  ClearCookies();
}

void GameSessionTest::SignInClient(std::int64_t uin) {
  ClearCookies();
  StoreCookieHeader(UrlHost(server_.BaseUrl()), server_.SignIn(uin));
}

std::vector<std::string> GameSessionTest::LogMessages() const {
  std::vector<std::string> messages;
  for (const std::string& line : Split(log_.Text(), "\r\n")) {
    // Skips the two characters of the mark; lines without it are left out.
    const auto start = line.find("]-");
    if (start != std::string::npos) messages.push_back(line.substr(start + 2));
  }
  return messages;
}

std::vector<std::string> GameSessionTest::GamePaths() {
  std::vector<std::string> paths;
  for (const auto& request : server_.requests().All()) {
    if (StartsWithIgnoreCase(request.path, "/cgi-bin/")) paths.push_back(request.path);
  }
  return paths;
}

}  // namespace floravin::test
