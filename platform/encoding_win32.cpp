#include "platform/encoding.h"

#include <cstddef>
#include <optional>

#include "platform/utf8.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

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

using SequenceLength = std::size_t (*)(std::string_view, std::size_t);

std::optional<std::string> convertWhole(std::string_view in, unsigned from, unsigned to) {
  std::optional<std::wstring> wide = strictWideFrom(in, from);
  if (!wide) return std::nullopt;
  return narrowFrom(*wide, to);
}

// Converts in from one code page to another. Text that is valid throughout
// goes in one call; otherwise sequence by sequence, an invalid sequence
// costing one byte, copied through unchanged, so a conversion never fails as
// a whole.
std::string convert(std::string_view in, unsigned from, unsigned to, SequenceLength length) {
  if (std::optional<std::string> whole = convertWhole(in, from, to)) return *whole;
  std::string out;
  out.reserve(in.size() * 2);
  for (std::size_t at = 0; at < in.size();) {
    const std::size_t n = length(in, at);
    std::optional<std::string> one =
        n == 0 ? std::nullopt : convertWhole(in.substr(at, n), from, to);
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
  return convert(utf8, 65001 /* CP_UTF8 */, kGb18030CodePage, utf8SequenceLength);
}

std::string utf8FromText(std::string_view text) {
  return convert(text, kGb18030CodePage, 65001 /* CP_UTF8 */, gb18030SequenceLength);
}

}  // namespace ravelko
