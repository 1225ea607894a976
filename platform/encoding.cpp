#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

namespace ravelko {
namespace {

// Converts with iconv; an invalid or incomplete sequence costs one byte,
// copied through unchanged, so a conversion never fails as a whole.
std::string convert(std::string_view in, const char* from, const char* to) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
  std::string out;
  out.reserve(in.size() * 2);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char buffer[4096];
  while (srcLeft > 0) {
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
      out.push_back(*src);  // EILSEQ or EINVAL: keep the byte, go on after it
      ++src;
      --srcLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

}  // namespace

Text textFromUtf8(std::string_view utf8) { return convert(utf8, "UTF-8", "GB18030"); }

std::string utf8FromText(std::string_view text) { return convert(text, "GB18030", "UTF-8"); }

}  // namespace ravelko
