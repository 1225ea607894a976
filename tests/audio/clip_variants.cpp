/*
 * Test inputs are built as Bytes (std::string, so embedded zeros survive) from fixture clips:
 * ID3v2, APEv2 and ID3v1 tags, the frame list of an MPEG stream, and a copy of a stream with its
 * channel mode edited. The tag builders bury clip B's bytes inside cover pictures and binary
 * items. A reader that scans tag contents instead of skipping by the declared sizes would
 * therefore find B's frames. TempFolder puts the results on disk for tests that need a path, and
 * removes them afterwards.
 */
#include "tests/audio/clip_variants.h"

#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>

#include "audio/decode/mpeg_stream.h"
#include "tests/audio/reference_decode.h"

namespace ravelko::testing {
namespace {

// 102400 bytes; coverPicture pads with junk up to at least this size.
constexpr std::size_t kCoverSize = 100 * 1024;

// Writes the most significant byte first: bigEndian(0x0102, 3) gives 00 01 02.
Bytes bigEndian(std::uint32_t value, int bytes) {
  Bytes out;
  for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

Bytes littleEndian32(std::uint32_t value) {
  Bytes out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Four 7-bit groups with the high bit clear, so values up to 2^28-1 fit. For example, 200 gives 00
// 00 01 48, because 200 >> 7 is 1 and 200 & 0x7F is 0x48.
Bytes synchsafe(std::uint32_t value) {
  Bytes out;
  for (int shift = 21; shift >= 0; shift -= 7) out += static_cast<char>((value >> shift) & 0x7F);
  return out;
}

// A JPEG's opening, then clip B, then junk up to the cover's size.
Bytes coverPicture() {
  // The fixed seed makes the junk the same on every run.
  std::mt19937 random(2024);
  // If clip B alone reaches kCoverSize, the loop adds no junk.
  Bytes picture = "\xFF\xD8\xFF\xE0" + fixtureBytes("cbr_44k_stereo_b.mp3");
  while (picture.size() < kCoverSize) picture += static_cast<char>(random() & 0xFF);
  return picture;
}

// One frame of an ID3v2 tag of version 2.major.
Bytes id3v2Frame(int major, const Bytes& id22, const Bytes& id, const Bytes& body) {
  // Version 2.2 frames have a 3-character id and a 3-byte size, with no flag bytes.
  if (major == 2) return id22 + bigEndian(static_cast<std::uint32_t>(body.size()), 3) + body;
  const auto size = static_cast<std::uint32_t>(body.size());
  // Version 2.4 writes the frame size synchsafe and 2.3 writes it as a plain 32-bit value. Both
  // follow it with two zero flag bytes.
  return id + (major == 4 ? synchsafe(size) : bigEndian(size, 4)) + Bytes(2, '\0') + body;
}

}  // namespace

Bytes fixtureBytes(const std::string& name) {
  std::ifstream in(fixture(name), std::ios::binary);
  // If the file cannot be opened, the result is empty rather than an error.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes id3v2Tag(int major, bool cover, bool footer) {
  // The explicit length keeps the leading zero byte, which the plain C-string constructor would
  // stop at.
  Bytes frames = id3v2Frame(major, "TT2", "TIT2", Bytes("\0Applause", 9));
  if (cover) {
    // The explicit lengths 6 and 14 count the embedded zero bytes.
    const Bytes head = major == 2 ? Bytes("\0JPG\x03\0", 6) : Bytes("\0image/jpeg\0\x03\0", 14);
    frames += id3v2Frame(major, "PIC", "APIC", head + coverPicture());
  }
  // The padding is counted in the tag size, so readers must skip it by size too.
  frames += Bytes(64, '\0');  // padding, as taggers leave room to grow
  const auto size = static_cast<std::uint32_t>(frames.size());
  const char flags = footer ? '\x10' : '\0';
  // The size covers only the frames and padding, not the 10-byte header or the footer.
  Bytes tag = "ID3" + Bytes{static_cast<char>(major), '\0', flags} + synchsafe(size) + frames;
  // The footer repeats the header with the reversed marker "3DI".
  if (footer) tag += "3DI" + Bytes{static_cast<char>(major), '\0', flags} + synchsafe(size);
  return tag;
}

Bytes apeTag(bool header) {
  const Bytes value = fixtureBytes("cbr_44k_stereo_b.mp3");
  const Bytes item = littleEndian32(static_cast<std::uint32_t>(value.size())) +
                     littleEndian32(2u << 1) +  // binary item
                     Bytes("Cover Art (Front)\0", 18) + value;
  // The size counts the item plus one 32-byte block (8 + 4 + 4 + 4 + 4 + 8 bytes), not a header.
  const auto size = static_cast<std::uint32_t>(item.size() + 32);
  auto block = [&](std::uint32_t flags) {
    return "APETAGEX" + littleEndian32(2000) + littleEndian32(size) + littleEndian32(1) +
           littleEndian32(flags) + Bytes(8, '\0');
  };
  const std::uint32_t hasHeader = header ? 0x80000000u : 0;
  // The header block differs from the footer only by the extra 0x20000000 bit. Both carry the
  // header-present bit when a header is written.
  return (header ? block(hasHeader | 0x20000000u) : Bytes()) + item + block(hasHeader);
}

Bytes id3v1Tag() {
  Bytes tag = "TAG" + Bytes("Applause") ;
  // Pads with zeros to exactly 128 bytes.
  tag.resize(128, '\0');
  return tag;
}

std::vector<Bytes> framesOf(const Bytes& stream) {
  std::vector<Bytes> frames;
  // Requires 4 bytes at each position so mpegFrameLength reads a whole header. The walk stops at
  // the first position that is not a frame, and a truncated last frame comes back shorter.
  for (std::size_t at = 0; at + 4 <= stream.size();) {
    const std::size_t length =
        mpegFrameLength(reinterpret_cast<const std::uint8_t*>(stream.data() + at));
    if (length == 0) break;
    frames.push_back(stream.substr(at, length));
    at += length;
  }
  return frames;
}

Bytes alternatingStereoModes(const Bytes& stream) {
  Bytes out;
  const auto frames = framesOf(stream);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Bytes frame = frames[i];
    // Masking with 0x0F clears the top four bits of byte 3: the channel mode and its extension.
    // This is done to frames 0, 2, 4 and so on.
    if (i % 2 == 0) frame[3] = static_cast<char>(frame[3] & 0x0F);  // mode 00, no extension
    out += frame;
  }
  return out;
}

TempFolder::TempFolder() {
  // A new folder of a random name, made by this call: on Linux and Windows alike.
  std::random_device random;
  std::error_code error;
  const auto base = std::filesystem::temp_directory_path(error);
  // Up to 100 names are tried. An existing name makes create_directory return false without an
  // error, so the next name is tried, but any error ends the loop. If every attempt fails, path_
  // stays empty.
  for (int attempt = 0; attempt < 100 && !error; ++attempt) {
    const auto candidate = base / ("ravelko-clips-" + std::to_string(random()));
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      break;
    }
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // An empty path means no folder was made. Errors are ignored so the destructor cannot throw.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string TempFolder::write(const std::string& name, const Bytes& bytes) const {
  const std::string path = (path_ / name).string();
  // The temporary stream is closed at the end of the statement, so the file is complete when the
  // path is returned. A failed write is not reported.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace ravelko::testing
