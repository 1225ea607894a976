/*
 * Decodes a .SHE skin into Skin::values and returns an SKINH_ code. readSkin checks the magic,
 * version, header size, total size and the body's CRC before reading any record. It then walks the
 * body with a Cursor and gives each record's payload its own Cursor, so a payload can neither run
 * into the next record nor leave bytes unread. The per-kind readers check ranges as they go, and a
 * bitset of seen slots rejects duplicates. On an error return, skin may already hold some decoded
 * values.
 */
#include "skin/library/she_reader.h"

#include <bitset>
#include <cstring>
#include <string_view>

#include "skin/library/skin_library_abi.h"

namespace ravelko::she {
namespace {

// A bounded cursor: every read checks the bytes left first, so a lying size
// field can only make a read fail, never run past the end.
class Cursor {
 public:
  Cursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool u8(std::uint8_t& out) {
    // at_ never exceeds size_, so size_ - at_ cannot wrap. Comparing the remainder avoids
    // overflowing at_ + n.
    if (size_ - at_ < 1) return false;
    out = data_[at_++];
    return true;
  }
  bool u16(std::uint16_t& out) {
    if (size_ - at_ < 2) return false;
    // Little-endian: the bytes 0x14, 0x00 give 20.
    out = static_cast<std::uint16_t>(data_[at_] | data_[at_ + 1] << 8);
    at_ += 2;
    return true;
  }
  bool u32(std::uint32_t& out) {
    if (size_ - at_ < 4) return false;
    out = static_cast<std::uint32_t>(data_[at_]) | static_cast<std::uint32_t>(data_[at_ + 1]) << 8 |
          static_cast<std::uint32_t>(data_[at_ + 2]) << 16 |
          static_cast<std::uint32_t>(data_[at_ + 3]) << 24;
    at_ += 4;
    return true;
  }
  bool bytes(std::size_t count, std::string_view& out) {
    if (size_ - at_ < count) return false;
    // The view points into the caller's buffer, so it is valid only as long as that buffer is.
    out = std::string_view(reinterpret_cast<const char*>(data_ + at_), count);
    at_ += count;
    return true;
  }
  bool atEnd() const { return at_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool readColour(Cursor& in, Colour& colour) { return in.u32(colour.argb); }

bool readLength(Cursor& in, Length& length) {
  return in.u16(length.pixels) && length.pixels <= kMaxLength;
}

bool readFill(Cursor& in, Fill& fill) {
  std::uint8_t direction = 0;
  std::uint8_t count = 0;
  if (!in.u8(direction) || !in.u8(count)) return false;
  if (direction > static_cast<std::uint8_t>(Direction::Horizontal)) return false;
  fill.direction = static_cast<Direction>(direction);
  if (count < 1 || count > kMaxStops) return false;
  // A Flat fill has exactly one stop, while Vertical and Horizontal take 1 to kMaxStops. Direction
  // 0 with 2 stops is rejected.
  if (fill.direction == Direction::Flat && count != 1) return false;
  fill.stops.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!in.u8(fill.stops[i].position) || !readColour(in, fill.stops[i].colour)) return false;
    // Equal positions pass, since only a decrease is refused: 0, 128, 128, 255 is accepted, 0,
    // 200, 100 is not.
    if (i > 0 && fill.stops[i].position < fill.stops[i - 1].position) return false;
  }
  return true;
}

bool readFont(Cursor& in, Font& font) {
  std::uint8_t familyLength = 0;
  std::string_view family;
  // The family length is one byte, so at most 255 bytes are taken here. isValidFamily then limits
  // it to kMaxFamilyBytes.
  if (!in.u16(font.pixels) || !in.u16(font.weight) || !in.u8(familyLength) ||
      !in.bytes(familyLength, family)) {
    return false;
  }
  if (font.pixels < kMinFontPixels || font.pixels > kMaxFontPixels) return false;
  if (font.weight < 100 || font.weight > 900 || font.weight % 100 != 0) return false;
  if (!isValidFamily(family)) return false;
  font.family.assign(family);
  return true;
}

// Reads one payload of the given kind; the payload must be used exactly.
bool readValue(Kind kind, Cursor payload, Value& value) {
  bool ok = false;
  switch (kind) {
    case Kind::Colour:
      ok = readColour(payload, value.emplace<Colour>());
      break;
    case Kind::Length:
      ok = readLength(payload, value.emplace<Length>());
      break;
    case Kind::Fill:
      ok = readFill(payload, value.emplace<Fill>());
      break;
    case Kind::Font:
      ok = readFont(payload, value.emplace<Font>());
      break;
  }
  // atEnd rejects trailing payload bytes; a Length record with payload size 3 fails even if its
  // u16 is in range.
  return ok && payload.atEnd();
}

std::uint32_t readU32At(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

int readSkin(const std::uint8_t* data, std::size_t size, Skin& skin) {
  // A null pointer with size 0 goes on and fails as truncated at the magic check, without reaching
  // memcmp.
  if (data == nullptr && size != 0) return SKINH_E_ARGUMENT;
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    return size < sizeof kMagic ? SKINH_E_TRUNCATED : SKINH_E_MAGIC;
  }
  if (size < kHeaderSize) return SKINH_E_TRUNCATED;
  std::uint16_t version =
      static_cast<std::uint16_t>(data[kVersionOffset] | data[kVersionOffset + 1] << 8);
  if (version != kVersion) return SKINH_E_VERSION;
  std::uint16_t headerSize =
      static_cast<std::uint16_t>(data[kHeaderSizeOffset] | data[kHeaderSizeOffset + 1] << 8);
  if (headerSize != kHeaderSize) return SKINH_E_RECORD;
  std::uint32_t bodySize = readU32At(data + kBodySizeOffset);
  // size is at least 20 here, so size - kHeaderSize cannot wrap. A 100-byte file claiming a
  // 90-byte body is truncated, and one claiming 70 is a record error. An oversized file whose body
  // size matches also gets a record error.
  if (size > kMaxSkinSize || bodySize != size - kHeaderSize) {
    return bodySize > size - kHeaderSize ? SKINH_E_TRUNCATED : SKINH_E_RECORD;
  }
  const std::uint8_t* body = data + kHeaderSize;
  // The CRC covers the whole body and is checked before any record is parsed.
  if (crc32(body, bodySize) != readU32At(data + kChecksumOffset)) return SKINH_E_CHECKSUM;

  std::uint32_t recordCount = readU32At(data + kRecordCountOffset);
  // The exact count is required: fewer records is incomplete, more is a record error, since each
  // property appears once.
  if (recordCount != kPropertyCount) {
    return recordCount < kPropertyCount ? SKINH_E_INCOMPLETE : SKINH_E_RECORD;
  }
  Cursor in(body, bodySize);
  std::bitset<kPropertyCount> seen;
  for (std::uint32_t r = 0; r < recordCount; ++r) {
    std::uint16_t id = 0;
    std::uint16_t payloadSize = 0;
    std::string_view payload;
    if (!in.u16(id) || !in.u16(payloadSize) || !in.bytes(payloadSize, payload)) {
      return SKINH_E_RECORD;
    }
    const PropertyInfo* info = findProperty(id);
    if (info == nullptr) return SKINH_E_RECORD;
    // The pointer difference is the slot in kProperties, the same index propertyIndex computes.
    std::size_t index = static_cast<std::size_t>(info - kProperties);
    // A second record for the same id is rejected rather than overwriting the first.
    if (seen.test(index)) return SKINH_E_RECORD;
    seen.set(index);
    Cursor payloadCursor(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
    if (!readValue(info->kind, payloadCursor, skin.values[index])) return SKINH_E_RECORD;
  }
  // The records must fill the body exactly; bytes left after the last record fail the file.
  if (!in.atEnd()) return SKINH_E_RECORD;
  // Count and uniqueness together mean every property is there.
  return seen.all() ? SKINH_OK : SKINH_E_INCOMPLETE;
}

}  // namespace ravelko::she
