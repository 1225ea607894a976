/*
 * Checks UTF-8 one sequence at a time. utf8SequenceLength takes the length from the lead byte,
 * requires that many continuation bytes, and rejects overlong forms, surrogates and points above
 * U+10FFFF. utf8Characters counts those sequences and gives up at the first one that fails.
 */
#include "platform/utf8.h"

namespace ravelko {

std::size_t utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  char32_t point;
  if (lead < 0x80) {
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;  // a continuation byte, or a lead that only overlong forms use
  }
  // A sequence cut off by the end of text gives 0.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return 0;
    point = (point << 6) | (next & 0x3F);
  }
  // kLeast holds the smallest point each length may carry; for example, E0 80 80 decodes to 0,
  // which is below 0x800, so it is refused as overlong.
  constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

std::optional<std::size_t> utf8Characters(std::string_view text) {
  std::size_t characters = 0;
  // characters grows after each whole sequence, so empty text counts 0.
  for (std::size_t at = 0; at < text.size(); ++characters) {
    const std::size_t length = utf8SequenceLength(text, at);
    if (length == 0) return std::nullopt;
    at += length;
  }
  return characters;
}

}  // namespace ravelko
