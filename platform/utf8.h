// Checks of UTF-8 text, for files the program reads as UTF-8 (board.ini).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ravelko {

// The number of characters (code points) in text when it is well-formed
// UTF-8: no stray continuation bytes, no cut-off sequences, no overlong
// forms, no surrogates, nothing above U+10FFFF. Empty otherwise.
std::optional<std::size_t> utf8Characters(std::string_view text);

// The length in bytes of the well-formed UTF-8 sequence that starts at
// text[at] (1 to 4), or 0 when none does there. REQUIRES: at < text.size().
std::size_t utf8SequenceLength(std::string_view text, std::size_t at);

inline bool isUtf8(std::string_view text) { return utf8Characters(text).has_value(); }

}  // namespace ravelko
