#include "skin/library/she_format.h"

#include <array>

namespace ravelko::she {
namespace {

constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

// constexpr so that the table lives in read-only data: nothing to construct
// or destroy when the library is loaded and unloaded.
constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

bool isFamilyByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '-' || c == '_' || c == ',';
}

// Length of the UTF-8 sequence of a non-ASCII character starting at s, or 0
// when it is not well formed.
std::size_t utf8SequenceLength(std::string_view s) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || s.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

const PropertyInfo* findProperty(std::uint16_t id) {
  for (const PropertyInfo& info : kProperties) {
    if (static_cast<std::uint16_t>(info.id) == id) return &info;
  }
  return nullptr;
}

std::size_t propertyIndex(Property id) {
  return static_cast<std::size_t>(findProperty(static_cast<std::uint16_t>(id)) - kProperties);
}

const PropertyInfo* findPropertyByName(std::string_view name) {
  for (const PropertyInfo& info : kProperties) {
    if (info.name == name) return &info;
  }
  return nullptr;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool isValidFamily(std::string_view family) {
  if (family.empty() || family.size() > kMaxFamilyBytes) return false;
  // Names are joined by single commas, none of them empty or blank-edged, so
  // that each can be quoted on its own in a style sheet.
  if (family.front() == ',' || family.back() == ',' || family.front() == ' ' ||
      family.back() == ' ') {
    return false;
  }
  for (std::size_t i = 0; i < family.size();) {
    unsigned char c = static_cast<unsigned char>(family[i]);
    if (c < 0x80) {
      if (!isFamilyByte(c)) return false;
      if (c == ',' && (family[i + 1] == ',' || family[i + 1] == ' ' || family[i - 1] == ' ')) {
        return false;
      }
      ++i;
      continue;
    }
    std::size_t length = utf8SequenceLength(family.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace ravelko::she
