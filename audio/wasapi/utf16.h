// UTF-8 <-> UTF-16 for what the sound system names: endpoint ids and device
// names. Malformed input is replaced, never refused.
#pragma once

#include <string>
#include <string_view>

namespace ravelko {

std::wstring utf16FromUtf8(std::string_view text);
std::string utf8FromUtf16(std::wstring_view text);

}  // namespace ravelko
