/*
 * Converts between byte strings and UTF-16 through the Win32 conversion functions. The wideFrom
 * and narrowFrom helpers each size the output with one call and fill it with a second, and report
 * trouble through a flag. The strict public functions turn that flag into an empty optional, while
 * the others ignore it. textCodePage picks Text's code page once.
 */
#include "platform/wide_text.h"

#include <windows.h>

#include <climits>

namespace ravelko {
namespace {

// Strings longer than an int can count are no path or caption; they convert
// to nothing rather than to a part of themselves.
bool fitsInt(std::size_t size) { return size <= static_cast<std::size_t>(INT_MAX); }

std::wstring wideFrom(std::string_view bytes, unsigned codePage, DWORD flags, bool* valid) {
  *valid = true;
  // Empty input counts as valid and needs no call.
  if (bytes.empty()) return {};
  if (!fitsInt(bytes.size())) {
    *valid = false;
    return {};
  }
  const int length = static_cast<int>(bytes.size());
  // With MB_ERR_INVALID_CHARS an invalid sequence makes this sizing call return 0, while with
  // flags 0 such bytes become U+FFFD instead.
  const int needed = MultiByteToWideChar(codePage, flags, bytes.data(), length, nullptr, 0);
  if (needed <= 0) {
    *valid = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  // The input length is given explicitly, so the output carries no terminating NUL and exactly
  // fills the string.
  MultiByteToWideChar(codePage, flags, bytes.data(), length, wide.data(), needed);
  return wide;
}

}  // namespace

std::optional<std::wstring> strictWideFrom(std::string_view bytes, unsigned codePage) {
  bool valid;
  std::wstring wide = wideFrom(bytes, codePage, MB_ERR_INVALID_CHARS, &valid);
  if (!valid) return std::nullopt;
  return wide;
}

unsigned textCodePage() {
  // A function-local static is set on the first call only, and C++ makes that initialization
  // thread-safe.
  static const unsigned codePage = IsValidCodePage(54936) ? 54936 : 936;
  return codePage;
}

namespace {

std::string narrowFrom(std::wstring_view wide, unsigned codePage, bool* complete) {
  *complete = true;
  if (wide.empty()) return {};
  if (!fitsInt(wide.size())) {
    *complete = false;
    return {};
  }
  // UTF-8 and GB18030 have a form for every character and refuse to be
  // asked whether they used a default one.
  BOOL usedDefault = FALSE;
  BOOL* askDefault = codePage == CP_UTF8 || codePage == 54936 ? nullptr : &usedDefault;
  const int length = static_cast<int>(wide.size());
  const int needed =
      WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, askDefault);
  if (needed <= 0) {
    *complete = false;
    return {};
  }
  std::string bytes(static_cast<std::size_t>(needed), '\0');
  WideCharToMultiByte(codePage, 0, wide.data(), length, bytes.data(), needed, nullptr, askDefault);
  *complete = !usedDefault;
  return bytes;
}

}  // namespace

std::optional<std::string> strictNarrowFrom(std::wstring_view wide, unsigned codePage) {
  bool complete;
  std::string bytes = narrowFrom(wide, codePage, &complete);
  if (!complete) return std::nullopt;
  return bytes;
}

std::string narrowFrom(std::wstring_view wide, unsigned codePage) {
  bool complete;
  // A character with no form becomes the default character, and the flag is dropped.
  return narrowFrom(wide, codePage, &complete);
}

std::wstring wideFromUtf8(std::string_view utf8) {
  bool valid;
  // Flags 0 lets invalid bytes become U+FFFD rather than fail the conversion.
  return wideFrom(utf8, CP_UTF8, 0, &valid);
}

std::string utf8FromWide(std::wstring_view wide) { return narrowFrom(wide, CP_UTF8); }

std::wstring wideFromText(std::string_view text) {
  bool valid;
  return wideFrom(text, textCodePage(), 0, &valid);
}

Text textFromWide(std::wstring_view wide) { return narrowFrom(wide, textCodePage()); }

}  // namespace ravelko
