#include "text/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace floravin {
namespace {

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

// Both encodings write ASCII as ASCII, and in both the place right after an ASCII byte
// starts a new character (a GBK trail byte may be ASCII, but it ends its character). So
// only the stretches around other bytes go through iconv; long ASCII runs between them are
// copied as they stand. A stretch runs from a non-ASCII byte up to and including the first
// byte of the next ASCII run at least this long, so that text with short ASCII gaps (names
// between delimiters) still goes through iconv in few calls.
constexpr std::size_t kAsciiRunCopied = 16;

bool IsAscii(unsigned char byte) { return byte < 0x80; }

// The end of the stretch that begins at start (a non-ASCII byte).
std::size_t StretchEnd(std::string_view input, std::size_t start) {
  std::size_t pos = start + 1;
  while (pos < input.size()) {
    if (!IsAscii(static_cast<unsigned char>(input[pos]))) {
      ++pos;
      continue;
    }
    std::size_t run = pos;
    while (run < input.size() && IsAscii(static_cast<unsigned char>(input[run]))) ++run;
    if (run - pos >= kAsciiRunCopied || run == input.size()) return pos + 1;
    pos = run;
  }
  return input.size();
}

// Converts one stretch through iconv and appends it; on an invalid or incomplete sequence
// the offending input byte is skipped and the replacement written instead.
void AppendConverted(Converter& converter, std::string_view input, std::string_view replacement,
                     std::string& out) {
  iconv_t cd = converter.Fresh();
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
}

std::string Convert(Converter& converter, std::string_view input, std::string_view replacement) {
  if (!converter.Usable()) return std::string(input);
  std::string out;
  out.reserve(input.size() + input.size() / 2);
  std::size_t pos = 0;
  while (pos < input.size()) {
    std::size_t ascii = pos;
    while (ascii < input.size() && IsAscii(static_cast<unsigned char>(input[ascii]))) ++ascii;
    out.append(input, pos, ascii - pos);
    if (ascii == input.size()) break;
    const std::size_t end = StretchEnd(input, ascii);
    AppendConverted(converter, input.substr(ascii, end - ascii), replacement, out);
    pos = end;
  }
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
