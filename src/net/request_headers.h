#pragma once

#include <string>
#include <vector>

// The header block of one request, as the HTTP client sends it.
namespace floravin {

inline constexpr char kUserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
inline constexpr char kDefaultAcceptLine[] =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, "
    "application/x-shockwave-flash, application/vnd.ms-excel, application/vnd.ms-powerpoint, "
    "application/msword, */*\r\n";
inline constexpr char kAcceptLanguageLine[] = "Accept-Language: en-us\r\n";

// The caller's extra headers completed for a request to url; every line ends in "\r\n".
// Each test ignores letter case and looks at the whole block: the default Accept line
// when no "Accept: " is present, "Referer: " + url when no "Referer: " is, the
// Accept-Language line when no "Accept-Language: " is.
std::string RequestHeaderBlock(const std::string& url, const std::string& extraHeaders);

// The lines of a header block without their line ends; empty lines are dropped.
std::vector<std::string> HeaderLines(const std::string& block);

}  // namespace floravin
