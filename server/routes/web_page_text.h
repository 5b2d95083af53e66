#pragma once

#include <map>
#include <string>
#include <string_view>

// Putting text from the world (nicknames, plant names) into the server's web pages safely.
namespace floravin::server {

// text for HTML element content or a quoted attribute value: & < > " ' as character
// references, everything else as it is.
//
//   HtmlEscape("<b>\"玫瑰\"</b>") -> "&lt;b&gt;&quot;玫瑰&quot;&lt;/b&gt;"
std::string HtmlEscape(std::string_view text);

// JSON text made safe to stand inside a <script> element: every < > & written as its \u
// escape (the same value to a JSON reader), so that no "</script>" or "<!--" in a string
// can end or upset the element, and U+2028 and U+2029 escaped too (for older JavaScript
// readers). json must be valid JSON; its meaning is unchanged.
//
//   JsonForScript(R"({"n":"</script>"})") -> R"({"n":"\u003c/script\u003e"})"
std::string JsonForScript(std::string_view json);

// page with every "{{name}}" whose name is a key of values replaced by its value, in one
// pass: text that a value brings in is never looked at again. Unknown names stay as they
// are.
std::string FillTemplate(std::string_view page, const std::map<std::string, std::string, std::less<>>& values);

}  // namespace floravin::server
