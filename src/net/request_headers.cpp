#include "net/request_headers.h"

#include "text/text_ops.h"

namespace floravin {

std::string RequestHeaderBlock(const std::string& url, const std::string& extraHeaders) {
  std::string block = extraHeaders;
  if (!block.empty() && !block.ends_with("\r\n")) block += "\r\n";
  // The added lines hold none of the texts looked for (a URL has no spaces), so one look at
  // the caller's lines answers all three tests.
  const std::string lowerBlock = ToLowerAscii(block);
  if (!Contains(lowerBlock, "accept: ")) block += kDefaultAcceptLine;
  if (!Contains(lowerBlock, "referer: ")) block += "Referer: " + url + "\r\n";
  if (!Contains(lowerBlock, "accept-language: ")) block += kAcceptLanguageLine;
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
