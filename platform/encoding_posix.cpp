#include "platform/encoding.h"

#include <iconv.h>

#include <cerrno>

#include "platform/mutex.h"

namespace ravelko {
namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One iconv descriptor per direction, opened at first use and kept for the
// life of the process: opening one looks the character sets up afresh,
// about 15 us on a cold cache, and a click converts its clip's path on the
// way to its sound. A descriptor serves one conversion at a time; a thread
// that finds it busy opens one of its own for that call rather than wait.
class Converter {
 public:
  Converter(const char* from, const char* to) : from_(from), to_(to) {}

  std::string operator()(std::string_view in) EXCLUDES(mutex_) {
    if (!mutex_.tryLock()) {
      iconv_t own = iconv_open(to_, from_);
      std::string out = convertWith(own, in);
      if (own != kNoConverter) iconv_close(own);
      return out;
    }
    MutexLock lock(mutex_, std::adopt_lock);
    if (kept_ == kNoConverter) kept_ = iconv_open(to_, from_);
    return convertWith(kept_, in);
  }

 private:
  // An invalid or incomplete sequence costs one byte, copied through
  // unchanged, so a conversion never fails as a whole.
  static std::string convertWith(iconv_t cd, std::string_view in) {
    if (cd == kNoConverter) return std::string(in);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // a clean shift state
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
    return out;
  }

  const char* const from_;
  const char* const to_;
  Mutex mutex_;
  iconv_t kept_ GUARDED_BY(mutex_) = kNoConverter;
};

// Never destroyed: a worker left running at the process's end may still
// convert.
Converter& toText() {
  static Converter* const converter = new Converter("UTF-8", "GB18030");
  return *converter;
}

Converter& toUtf8() {
  static Converter* const converter = new Converter("GB18030", "UTF-8");
  return *converter;
}

}  // namespace

Text textFromUtf8(std::string_view utf8) { return toText()(utf8); }

std::string utf8FromText(std::string_view text) { return toUtf8()(text); }

}  // namespace ravelko
