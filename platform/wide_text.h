// Windows only: the program's strings as the UTF-16 the W functions take,
// so that a path works whatever the system's ANSI code page is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace ravelko {

// GB18030, Windows code page 54936: it reads every GBK sequence as GBK does
// and writes every Unicode character.
inline constexpr unsigned kGb18030CodePage = 54936;

// bytes in codePage -> UTF-16; empty when any byte sequence is not valid
// there.
std::optional<std::wstring> strictWideFrom(std::string_view bytes, unsigned codePage);

// UTF-16 -> codePage.
std::string narrowFrom(std::wstring_view wide, unsigned codePage);

// Conversions for the file system and the window; a byte sequence that is
// not valid becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);
std::wstring wideFromText(std::string_view text);
Text textFromWide(std::wstring_view wide);

}  // namespace ravelko
