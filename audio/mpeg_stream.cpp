/*
 * Finds an MPEG layer II or III stream in a buffer held in memory. A leading ID3v2 tag and a
 * trailing ID3v1 block are cut off first, and the scan stays inside what is left. Each offset
 * there is tried as a frame header, and it is taken when the next two headers parse and agree with
 * it, each found where the previous frame's length puts it.
 */
#include "audio/mpeg_stream.h"

namespace ravelko {
namespace {

constexpr int kMaxRejectedCandidates = 32;
constexpr std::size_t kId3v2HeaderSize = 10;
constexpr std::size_t kId3v1Size = 128;

struct FrameHeader {
  int version;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5 (the raw field)
  int layer;
  int rate;
  int channelMode;
  std::size_t length;  // whole frame, header included
};

// Bit rates in kbit/s by [MPEG-1 ? 0 : 1][layer II ? 0 : 1][index].
constexpr int kBitRates[2][2][15] = {
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
};
constexpr int kMpeg1Rates[3] = {44100, 48000, 32000};

// Layer I, free format and reserved fields are refused: the player sounds
// layers II and III only, and a free-format frame has no length to chain by.
std::optional<FrameHeader> parseHeader(const std::uint8_t* p) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return std::nullopt;
  const int version = (p[1] >> 3) & 3;
  const int layerBits = (p[1] >> 1) & 3;
  const int bitRateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  if (version == 1 || (layerBits != 1 && layerBits != 2)) return std::nullopt;
  if (bitRateIndex == 0 || bitRateIndex == 15 || rateIndex == 3) return std::nullopt;
  const int layer = layerBits == 2 ? 2 : 3;
  const bool mpeg1 = version == 3;
  // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it, so index 0 gives 22050 or 11025.
  const int rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int bitRate = kBitRates[mpeg1 ? 0 : 1][layer == 2 ? 0 : 1][bitRateIndex] * 1000;
  const int padding = (p[2] >> 1) & 1;
  // Layer III of MPEG-2 and 2.5 carries half as many samples per frame.
  const int slotsFactor = (layer == 3 && !mpeg1) ? 72 : 144;
  // For MPEG-1 layer III at 128 kbit/s and 44100 Hz with no padding, this is 144 * 128000 / 44100
  // = 417 bytes, the fraction dropped.
  const std::size_t length = static_cast<std::size_t>(slotsFactor * bitRate / rate + padding);
  // The raw two-bit channel mode, where 3 is mono.
  return FrameHeader{version, layer, rate, p[3] >> 6, length};
}

bool agree(const FrameHeader& a, const FrameHeader& b) {
  // The raw modes are compared, so a stereo frame and a joint-stereo frame do not agree.
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate &&
         a.channelMode == b.channelMode;
}

std::size_t audioStart(const std::uint8_t* bytes, std::size_t size) {
  // A tag counts only with 3 in its fourth byte; with any other value the audio starts at 0.
  if (size < kId3v2HeaderSize || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3' ||
      bytes[3] != 3) {
    return 0;
  }
  std::size_t tagSize = 0;
  for (int i = 6; i < 10; ++i) {
    if (bytes[i] & 0x80) return 0;  // not synchsafe: not a tag after all
    // Each byte gives 7 bits, so size bytes 00 00 02 01 give 257 and the audio starts at 267.
    tagSize = (tagSize << 7) | bytes[i];
  }
  return kId3v2HeaderSize + tagSize;
}

std::size_t audioEnd(const std::uint8_t* bytes, std::size_t size, std::size_t start) {
  if (size >= start + kId3v1Size) {
    const std::uint8_t* tag = bytes + size - kId3v1Size;
    if (tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G') return size - kId3v1Size;
  }
  return size;
}

}  // namespace

std::optional<MpegStream> findMpegStream(const std::uint8_t* bytes, std::size_t size) {
  const std::size_t begin = audioStart(bytes, size);
  // This also holds for an empty buffer, or for a tag that claims more bytes than the buffer has.
  if (begin >= size) return std::nullopt;
  const std::size_t end = audioEnd(bytes, size, begin);

  auto headerAt = [&](std::size_t at) -> std::optional<FrameHeader> {
    // A follower that would run past the end rejects its candidate, so fewer than three frames are
    // never found.
    if (at + 4 > end) return std::nullopt;
    return parseHeader(bytes + at);
  };

  int rejected = 0;
  // Bytes that are no header do not count as rejected.
  for (std::size_t at = begin; at + 4 <= end && rejected < kMaxRejectedCandidates; ++at) {
    const auto first = headerAt(at);
    if (!first) continue;
    std::size_t next = at + first->length;
    bool accepted = true;
    for (int follower = 0; follower < 2 && accepted; ++follower) {
      const auto header = headerAt(next);
      accepted = header && agree(*first, *header);
      if (accepted) next += header->length;
    }
    if (accepted) {
      const int channels = first->channelMode == 3 ? 1 : 2;
      return MpegStream{at, end, first->layer, first->rate, channels};
    }
    ++rejected;
  }
  return std::nullopt;
}

}  // namespace ravelko
