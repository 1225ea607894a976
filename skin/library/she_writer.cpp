/*
 * Serialises a Skin into ".SHE" bytes, little-endian throughout: the header fields with zeros in
 * place of the body size and checksum, then one record per property (id, payload size, payload),
 * then those two zeros overwritten once the body is known. Each record's size field is written the
 * same way, as a placeholder filled in after its payload.
 */
#include "skin/library/she_writer.h"

namespace ravelko::she {
namespace {

void putU8(std::vector<std::uint8_t>& out, std::uint8_t v) { out.push_back(v); }
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void setU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Exactly one branch runs for a Value. A Colour payload is 4 bytes and a Length 2. A Fill is
// direction, stop count, then 5 bytes per stop, so two stops take 12 bytes. A Font is pixels,
// weight, a one-byte name length, then the name's bytes with no terminator, so "Arial" takes 10.
void putPayload(std::vector<std::uint8_t>& out, const Value& value) {
  if (const Colour* c = std::get_if<Colour>(&value)) {
    putU32(out, c->argb);
  } else if (const Length* l = std::get_if<Length>(&value)) {
    putU16(out, l->pixels);
  } else if (const Fill* f = std::get_if<Fill>(&value)) {
    putU8(out, static_cast<std::uint8_t>(f->direction));
    putU8(out, static_cast<std::uint8_t>(f->stops.size()));
    for (const Stop& stop : f->stops) {
      putU8(out, stop.position);
      putU32(out, stop.colour.argb);
    }
  } else if (const Font* font = std::get_if<Font>(&value)) {
    putU16(out, font->pixels);
    putU16(out, font->weight);
    putU8(out, static_cast<std::uint8_t>(font->family.size()));
    out.insert(out.end(), font->family.begin(), font->family.end());
  }
}

}  // namespace

std::vector<std::uint8_t> writeSkin(const Skin& skin) {
  std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
  putU16(out, kVersion);
  putU16(out, static_cast<std::uint16_t>(kHeaderSize));
  putU32(out, 0);  // body size, set below
  putU32(out, static_cast<std::uint32_t>(kPropertyCount));
  putU32(out, 0);  // checksum, set below
  for (std::size_t i = 0; i < kPropertyCount; ++i) {
    putU16(out, static_cast<std::uint16_t>(kProperties[i].id));
    std::size_t sizeAt = out.size();
    putU16(out, 0);
    putPayload(out, skin.values[i]);
    // The 2 skips the size field itself: after a Colour, out.size() is sizeAt + 2 + 4, giving 4.
    std::size_t payloadSize = out.size() - sizeAt - 2;
    out[sizeAt] = static_cast<std::uint8_t>(payloadSize);
    out[sizeAt + 1] = static_cast<std::uint8_t>(payloadSize >> 8);
  }
  // The body is everything after the header, so the checksum below covers only the records and not
  // the header's own fields.
  std::size_t bodySize = out.size() - kHeaderSize;
  setU32(out, kBodySizeOffset, static_cast<std::uint32_t>(bodySize));
  setU32(out, kChecksumOffset, crc32(out.data() + kHeaderSize, bodySize));
  return out;
}

}  // namespace ravelko::she
