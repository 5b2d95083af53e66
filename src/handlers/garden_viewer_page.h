#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/control_layout.h"
#include "base/service_addresses.h"
#include "net/cookie_jar.h"

// The garden viewer: a window of its own, opened with 功能_进入农场, whose web view
// 显示_我的农场 shows the game's page signed in as the account the program plays.
namespace floravin {

inline constexpr std::string_view kGardenView = "显示_我的农场";
inline constexpr std::string_view kGardenViewerName = "花园窗口";
inline constexpr std::string_view kGardenViewerTitle = "Floravin - 我的花园";
// The outer frame where it first appears, and the client area (the web view) inside it.
inline constexpr Geometry kGardenViewerOuter{50, 50, 935, 650};
inline constexpr int kGardenViewWidth = 930;
inline constexpr int kGardenViewHeight = 628;

// Where a viewer starts and the login it takes along.
struct GardenPage {
  std::string address;          // the page address of the service addresses
  std::vector<Cookie> cookies;  // the cookies the client's jar holds for its host now
};

// The page a fresh viewer loads: addresses.page, with the login cookies of the HTTP
// client's jar that a request to that host carries.
GardenPage GardenViewerStartPage(const ServiceAddresses& addresses);

// The log line of a page that could not be loaded.
std::string GardenPageFailedMessage(std::string_view address);

// The log line of a viewer process that ended on its own: killed by signal (when not 0),
// else with exitCode.
std::string GardenViewerEndedMessage(int signal, int exitCode);

// The viewer runs as a process of its own (floravin-viewer). The program talks to it over a
// stream socket the viewer inherits as descriptor kViewerChannelFd: the page and the login
// never show on its command line or in its environment. Every message is one line of fields
// split by tabs; a backslash, tab or line end inside a field is written \\, \t or \n.
//
// To the viewer:
//   folder <path>          where the web engine keeps its storage (first, once)
//   page <address>         the start page of the next load; forgets earlier cookies
//   cookie <name> <value> <domain> <path> <flags> <expires>
//                          a login cookie for the next load; flags: any of d (the domain's
//                          subdomains too), s (secure), h (HTTP only), or - for none
//   load                   opens the window on the page (the first time), or loads it anew
//                          with the new cookies in the window as it is (after a new login)
//   raise                  shows the window again, on top
// From the viewer:
//   shown                  the window is on screen
//   loaded <address>       a page has been drawn
//   failed <address>       a page could not be loaded
//   raised                 a raise was done
inline constexpr int kViewerChannelFd = 3;

struct ViewerMessage {
  std::string kind;  // the first field
  std::vector<std::string> fields;  // the others, unescaped
  friend bool operator==(const ViewerMessage&, const ViewerMessage&) = default;
};

// One message as its line, fields escaped.
std::string ViewerLine(std::string_view kind, const std::vector<std::string>& fields = {});

// The messages that open (or load anew) page with its cookies, after storage gives the
// folder (empty: no folder message).
std::string ViewerLoadMessages(const GardenPage& page, const std::string& storage = {});

// Collects a viewer channel's bytes and hands out its complete messages.
class ViewerMessageReader {
 public:
  void Append(std::string_view bytes) { buffer_.append(bytes); }
  // The next complete message; nothing until its line has ended.
  std::optional<ViewerMessage> Next();

 private:
  std::string buffer_;
};

// The page a load asks for, built up from the messages before it.
struct ViewerLoad {
  std::string folder;
  GardenPage page;
  // Takes a message; true when it is a load (page is then the whole page to load).
  // Unknown kinds and cookie lines missing fields are passed over.
  bool Take(const ViewerMessage& message);
};

}  // namespace floravin
