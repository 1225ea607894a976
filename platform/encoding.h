// Conversion between the program's GBK Text and the UTF-8 used by the file
// system and Qt. GB18030 is used in both directions: it reads every GBK byte
// sequence the same and encodes every Unicode character, so nothing a user
// picks is lost.
#pragma once

#include <string>
#include <string_view>

#include "platform/text.h"

namespace ravelko {

// UTF-8 -> Text. Invalid UTF-8 bytes are kept as they are rather than dropped.
Text textFromUtf8(std::string_view utf8);

// Text -> UTF-8. Bytes that are not valid GB18030 are kept as they are.
std::string utf8FromText(std::string_view text);

}  // namespace ravelko
