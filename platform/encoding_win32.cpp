#include "platform/encoding.h"

#include <cstddef>
#include <optional>

#include "platform/utf8.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

constexpr unsigned kUtf8CodePage = 65001;  // CP_UTF8

// The length of the GB18030 sequence that starts at text[at] by its form
// alone (1, 2 or 4 bytes), or 0 when no sequence can start there.
std::size_t gb18030SequenceLength(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
  auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
  const std::size_t left = text.size() - at;
  if (byte(0) < 0x80) return 1;
  if (!isLead(byte(0)) || left < 2) return 0;
  if (isDigit(byte(1))) return left >= 4 && isLead(byte(2)) && isDigit(byte(3)) ? 4 : 0;
  return (byte(1) >= 0x40 && byte(1) <= 0x7E) || isLead(byte(1)) ? 2 : 0;
}

// GB18030 numbers its four-byte sequences in order; the characters beyond
// the BMP follow each other from 90 30 81 30 (U+10000), so their forms are
// arithmetic and need no code page.
constexpr unsigned long kFirstBeyondBmp = 0x10000;
constexpr unsigned long kIndexOfFirstBeyondBmp = 189000;  // 90 30 81 30

std::string fourBytesOf(char32_t point) {
  unsigned long index = point - kFirstBeyondBmp + kIndexOfFirstBeyondBmp;
  char bytes[4];
  bytes[3] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  bytes[2] = static_cast<char>(0x81 + index % 126);
  index /= 126;
  bytes[1] = static_cast<char>(0x30 + index % 10);
  index /= 10;
  bytes[0] = static_cast<char>(0x81 + index);
  return std::string(bytes, 4);
}

// The character beyond the BMP that a four-byte sequence stands for, if it
// stands for one.
std::optional<char32_t> beyondBmpOf(std::string_view four) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned long>(static_cast<unsigned char>(four[i])); };
  const unsigned long index =
      (((byte(0) - 0x81) * 10 + (byte(1) - 0x30)) * 126 + (byte(2) - 0x81)) * 10 + (byte(3) - 0x30);
  if (index < kIndexOfFirstBeyondBmp) return std::nullopt;
  const unsigned long point = index - kIndexOfFirstBeyondBmp + kFirstBeyondBmp;
  if (point > 0x10FFFF) return std::nullopt;
  return static_cast<char32_t>(point);
}

// A well-formed four-byte UTF-8 sequence's character, and back.
char32_t pointOfUtf8(std::string_view four) {
  char32_t point = static_cast<unsigned char>(four[0]) & 0x07;
  for (std::size_t i = 1; i < 4; ++i) point = (point << 6) | (static_cast<unsigned char>(four[i]) & 0x3F);
  return point;
}

std::string utf8Of(char32_t point) {
  const char bytes[4] = {static_cast<char>(0xF0 | (point >> 18)),
                         static_cast<char>(0x80 | ((point >> 12) & 0x3F)),
                         static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
                         static_cast<char>(0x80 | (point & 0x3F))};
  return std::string(bytes, 4);
}

std::optional<std::string> convertWhole(std::string_view in, unsigned from, unsigned to) {
  std::optional<std::wstring> wide = strictWideFrom(in, from);
  if (!wide) return std::nullopt;
  return strictNarrowFrom(*wide, to);
}

using SequenceLength = std::size_t (*)(std::string_view, std::size_t);
using ConvertOne = std::optional<std::string> (*)(std::string_view sequence);

// Text that converts whole goes in one call; otherwise sequence by
// sequence, an invalid sequence costing one byte, copied through unchanged,
// so a conversion never fails as a whole.
std::string convert(std::string_view in, unsigned from, unsigned to, SequenceLength length,
                    ConvertOne convertOne) {
  if (std::optional<std::string> whole = convertWhole(in, from, to)) return *whole;
  std::string out;
  out.reserve(in.size() * 2);
  for (std::size_t at = 0; at < in.size();) {
    const std::size_t n = length(in, at);
    std::optional<std::string> one = n == 0 ? std::nullopt : convertOne(in.substr(at, n));
    if (one) {
      out += *one;
      at += n;
    } else {
      out.push_back(in[at]);
      ++at;
    }
  }
  return out;
}

}  // namespace

Text textFromUtf8(std::string_view utf8) {
  return convert(utf8, kUtf8CodePage, textCodePage(), utf8SequenceLength,
                 [](std::string_view sequence) -> std::optional<std::string> {
                   if (sequence.size() == 4) return fourBytesOf(pointOfUtf8(sequence));
                   return convertWhole(sequence, kUtf8CodePage, textCodePage());
                 });
}

std::string utf8FromText(std::string_view text) {
  return convert(text, textCodePage(), kUtf8CodePage, gb18030SequenceLength,
                 [](std::string_view sequence) -> std::optional<std::string> {
                   if (sequence.size() == 4) {
                     if (std::optional<char32_t> point = beyondBmpOf(sequence)) return utf8Of(*point);
                   }
                   return convertWhole(sequence, textCodePage(), kUtf8CodePage);
                 });
}

}  // namespace ravelko
