/*
 * Cuts the body at its first zero byte, then decodes what precedes it.
 */
#include "text/response_text.h"

#include "text/gbk.h"
#include "text/utf8.h"

namespace floravin {
namespace {

// Without a zero byte, npos makes substr keep everything.
std::string_view UpToFirstZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

}  // namespace

std::string ResponseText(std::string_view bytes) { return GbkToUtf8(UpToFirstZero(bytes)); }

std::string Utf8ResponseText(std::string_view bytes) { return MakeValidUtf8(UpToFirstZero(bytes)); }

}  // namespace floravin
