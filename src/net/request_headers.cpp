#include "net/request_headers.h"

#include "text/text_ops.h"

namespace floravin {
namespace {

bool ContainsIgnoreCase(const std::string& text, const std::string& what) {
  return Contains(ToLowerAscii(text), ToLowerAscii(what));
}

}  // namespace

std::string RequestHeaderBlock(const std::string& url, const std::string& extraHeaders) {
  std::string block = extraHeaders;
  if (!block.empty() && !block.ends_with("\r\n")) block += "\r\n";
  if (!ContainsIgnoreCase(block, "Accept: ")) block += kDefaultAcceptLine;
  if (!ContainsIgnoreCase(block, "Referer: ")) block += "Referer: " + url + "\r\n";
  if (!ContainsIgnoreCase(block, "Accept-Language: ")) block += kAcceptLanguageLine;
  return block;
}

std::vector<std::string> HeaderLines(const std::string& block) {
  std::vector<std::string> lines;
  for (std::string& line : Split(block, "\n")) {
    if (line.ends_with('\r')) line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace floravin
