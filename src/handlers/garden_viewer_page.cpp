/*
 * Turns a garden page and its login cookies into the lines sent to the viewer process, and turns
 * received lines back into a page. GardenViewerStartPage gathers address and cookies, and
 * ViewerLoadMessages writes them out through ViewerLine. On the receiving side,
 * ViewerMessageReader cuts the bytes into messages and ViewerLoad::Take collects these until a
 * load arrives. The two directions must stay matched: AppendEscaped with Unescaped, and
 * CookieFlags with the flag letters Take looks for.
 */
#include "handlers/garden_viewer_page.h"

#include <exception>

#include "net/http_client.h"
#include "text/text_ops.h"

namespace floravin {

GardenPage GardenViewerStartPage(const ServiceAddresses& addresses) {
  GardenPage page;
  page.address = addresses.page;
  // UrlHost knows the http:// form only; the host part reads the same under https://.
  std::string address = addresses.page;
  if (StartsWithIgnoreCase(address, "https://")) address = "http://" + address.substr(8);
  page.cookies = CookiesForHost(UrlHost(address));
  return page;
}

std::string GardenPageFailedMessage(std::string_view address) {
  return "我的花园: 网页 " + std::string(address) + " 无法打开";
}

std::string GardenViewerEndedMessage(int signal, int exitCode) {
  if (signal != 0) return "我的花园: 窗口意外结束 (信号 " + std::to_string(signal) + ")";
  return "我的花园: 窗口意外结束 (退出码 " + std::to_string(exitCode) + ")";
}

namespace {

// Leaves no raw tab or line end in the output, which is what lets Next split at every one it
// finds.
void AppendEscaped(std::string& out, std::string_view field) {
  for (const char c : field) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
}

std::string Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A lone backslash at the very end has nothing to escape and is kept as it is.
    if (field[i] != '\\' || i + 1 == field.size()) {
      out += field[i];
      continue;
    }
    const char next = field[++i];
    // Both characters are consumed together, so an escaped backslash followed by t gives a
    // backslash and a t, not a tab.
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
  }
  return out;
}

std::string CookieFlags(const Cookie& cookie) {
  std::string flags;
  if (cookie.includeSubdomains) flags += 'd';
  if (cookie.secure) flags += 's';
  if (cookie.httpOnly) flags += 'h';
  return flags.empty() ? "-" : flags;
}

}  // namespace

std::string ViewerLine(std::string_view kind, const std::vector<std::string>& fields) {
  std::string line;
  AppendEscaped(line, kind);
  for (const std::string& field : fields) {
    line += '\t';
    AppendEscaped(line, field);
  }
  line += '\n';
  return line;
}

std::string ViewerLoadMessages(const GardenPage& page, const std::string& storage) {
  std::string messages;
  if (!storage.empty()) messages += ViewerLine("folder", {storage});
  // Has to come before the cookie lines, because Take replaces the whole page here, cookies
  // included.
  messages += ViewerLine("page", {page.address});
  for (const Cookie& cookie : page.cookies) {
    messages += ViewerLine("cookie", {cookie.name, cookie.value, cookie.domain, cookie.path,
                                      CookieFlags(cookie), std::to_string(cookie.expires)});
  }
  messages += ViewerLine("load");
  return messages;
}

std::optional<ViewerMessage> ViewerMessageReader::Next() {
  const std::size_t end = buffer_.find('\n');
  if (end == std::string::npos) return std::nullopt;
  // A view into buffer_, so the line may be erased only after its fields have been copied out.
  const std::string_view line(buffer_.data(), end);
  ViewerMessage message;
  std::size_t start = 0;
  for (bool first = true;; first = false) {
    const std::size_t tab = line.find('\t', start);
    std::string field = Unescaped(line.substr(start, tab == std::string_view::npos
                                                         ? std::string_view::npos
                                                         : tab - start));
    if (first) {
      message.kind = std::move(field);
    } else {
      message.fields.push_back(std::move(field));
    }
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  // Later bytes stay buffered; one Append can bring several messages, so Next is called until it
  // returns nothing.
  buffer_.erase(0, end + 1);
  return message;
}

bool ViewerLoad::Take(const ViewerMessage& message) {
  if (message.kind == "folder" && message.fields.size() == 1) {
    folder = message.fields[0];
  } else if (message.kind == "page" && message.fields.size() == 1) {
    page = GardenPage{message.fields[0], {}};
  } else if (message.kind == "cookie" && message.fields.size() == 6) {
    Cookie cookie;
    cookie.name = message.fields[0];
    cookie.value = message.fields[1];
    cookie.domain = message.fields[2];
    cookie.path = message.fields[3];
    const std::string& flags = message.fields[4];
    cookie.includeSubdomains = flags.find('d') != std::string::npos;
    cookie.secure = flags.find('s') != std::string::npos;
    cookie.httpOnly = flags.find('h') != std::string::npos;
    // std::stoll throws on text without a leading number and on values out of range; the cookie is
    // then kept with 0.
    try {
      cookie.expires = std::stoll(message.fields[5]);
    } catch (const std::exception&) {
      cookie.expires = 0;
    }
    page.cookies.push_back(std::move(cookie));
  } else if (message.kind == "load") {
    // The collected page stays in place, so cookies sent without a new page line add to the
    // earlier ones.
    return true;
  }
  return false;
}

}  // namespace floravin
