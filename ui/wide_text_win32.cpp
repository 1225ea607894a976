#include "ui/wide_text_win32.h"

#include <windows.h>

namespace ravelko {
namespace {

// GB18030 reads every GBK sequence as GBK does and also the four-byte forms
// Text uses for characters outside GBK.
constexpr UINT kGb18030 = 54936;
constexpr UINT kGbk = 936;

std::wstring toWide(UINT codePage, std::string_view bytes) {
  if (bytes.empty()) return {};
  const int size = static_cast<int>(bytes.size());
  const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring wideFromText(std::string_view text) {
  std::wstring wide = toWide(kGb18030, text);
  // A system without the GB18030 tables still has GBK's.
  return wide.empty() ? toWide(kGbk, text) : wide;
}

Text textFromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  for (UINT codePage : {kGb18030, kGbk}) {
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) continue;
    Text text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
  }
  return {};
}

std::wstring wideFromUtf8(std::string_view utf8) { return toWide(CP_UTF8, utf8); }

}  // namespace ravelko
