// Windows only: the program's strings as the UTF-16 the W functions take,
// so that a path works whatever the system's ANSI code page is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace ravelko {

// The code page of Text: GB18030 (54936), which reads every GBK sequence
// as GBK does and writes every Unicode character; GBK (936) itself where
// the system lacks GB18030 (Wine 8), and encoding.cpp then does GB18030's
// four-byte forms of the characters beyond the BMP by itself.
unsigned textCodePage();

// bytes in codePage -> UTF-16; empty when any byte sequence is not valid
// there.
std::optional<std::wstring> strictWideFrom(std::string_view bytes, unsigned codePage);

// UTF-16 -> codePage; empty when a character has no form there.
std::optional<std::string> strictNarrowFrom(std::wstring_view wide, unsigned codePage);

// UTF-16 -> codePage, a character without a form there becoming the code
// page's default character.
std::string narrowFrom(std::wstring_view wide, unsigned codePage);

// Conversions for the file system and the window; a byte sequence that is
// not valid becomes U+FFFD.
std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);
std::wstring wideFromText(std::string_view text);
Text textFromWide(std::wstring_view wide);

}  // namespace ravelko
