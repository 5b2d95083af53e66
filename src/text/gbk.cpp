#include "text/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace floravin {
namespace {

// One conversion through iconv; on an invalid or incomplete sequence the offending input
// byte is skipped and the replacement written instead.
// A conversion descriptor kept for the thread's life: opening one loads and sets up the
// converter's tables, which cost more than converting a whole game answer.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (Usable()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool Usable() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // The descriptor in its initial shift state.
  iconv_t Fresh() {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return cd_;
  }

 private:
  iconv_t cd_;
};

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::string Convert(Converter& converter, std::string_view input, std::string_view replacement) {
  // Both encodings write ASCII as ASCII.
  if (IsAscii(input)) return std::string(input);
  if (!converter.Usable()) return std::string(input);
  iconv_t cd = converter.Fresh();
  std::string out;
  out.reserve(input.size() * 2);
  char* in = const_cast<char*>(input.data());
  std::size_t inLeft = input.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    if (rc == static_cast<std::size_t>(-1)) {
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace one byte and go on.
      out.append(replacement);
      ++in;
      --inLeft;
    }
  }
  char* outPtr = buffer;
  std::size_t outLeft = sizeof buffer;
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
  return out;
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  thread_local Converter fromGbk("UTF-8", "GBK");
  return Convert(fromGbk, gbk, "\xEF\xBF\xBD");
}

std::string Utf8ToGbk(std::string_view utf8) {
  thread_local Converter toGbk("GBK", "UTF-8");
  return Convert(toGbk, utf8, "?");
}

}  // namespace floravin
