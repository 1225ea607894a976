// The program's GBK Text and UTF-8 file paths at the Windows boundary, where
// windows and files speak UTF-16 whatever the ANSI code page is.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace ravelko {

// Text (GBK, GB18030 where a character lies outside GBK) -> UTF-16.
std::wstring wideFromText(std::string_view text);
// UTF-16 -> Text; every character survives, as GB18030 encodes them all.
Text textFromWide(std::wstring_view wide);
// UTF-8 -> UTF-16, for the platform layer's UTF-8 paths.
std::wstring wideFromUtf8(std::string_view utf8);

}  // namespace ravelko
