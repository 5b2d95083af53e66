/*
 * Prepares text for web pages in single passes that copy the input and swap out chosen parts. The
 * two escapers each fit one place, HTML text or a script element, and are not interchangeable.
 * FillTemplate inserts its values exactly as given, so a caller escapes them first.
 */
#include "server/routes/web_page_text.h"

namespace floravin::server {

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      // Only input characters are looked at, never the output, so the & of a new "&lt;" is not
      // escaped again. Text that is already escaped would be: "&lt;" becomes "&amp;lt;".
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string JsonForScript(std::string_view json) {
  // U+2028 and U+2029 in UTF-8.
  constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
  constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const std::string_view rest = json.substr(i);
    if (rest.starts_with(kLineSeparator) || rest.starts_with(kParagraphSeparator)) {
      out += rest.starts_with(kLineSeparator) ? "\\u2028" : "\\u2029";
      // Both separators are three bytes long; this skips two and the loop's ++i the third.
      i += kLineSeparator.size() - 1;
      continue;
    }
    switch (json[i]) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out += json[i];
    }
  }
  return out;
}

std::string FillTemplate(std::string_view page,
                         const std::map<std::string, std::string, std::less<>>& values) {
  std::string out;
  out.reserve(page.size());
  std::size_t at = 0;
  while (at < page.size()) {
    const std::size_t open = page.find("{{", at);
    if (open == std::string_view::npos) break;
    const std::size_t close = page.find("}}", open + 2);
    // An opening without a closing pair ends the search; the append after the loop copies the rest
    // unchanged.
    if (close == std::string_view::npos) break;
    const auto value = values.find(page.substr(open + 2, close - open - 2));
    if (value == values.end()) {
      // Not ours: keep the braces and look again after them.
      out.append(page.substr(at, open + 2 - at));
      // Going on right after the braces, not after the "}}", still finds a name nested behind
      // them: in "{{a {{name}}" the first key tried is "a {{name", the second "name".
      at = open + 2;
      continue;
    }
    out.append(page.substr(at, open - at));
    out += value->second;
    at = close + 2;
  }
  out.append(page.substr(at));
  return out;
}

}  // namespace floravin::server
