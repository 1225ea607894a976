#include "audio/decode/mpeg_stream.h"

#include <algorithm>
#include <vector>

#include "audio/decode/clip_tags.h"

namespace ravelko {
namespace {

constexpr int kMaxRejectedCandidates = 32;
// A stretch without a frame this long is no MP3 with junk in front but junk.
constexpr std::uint64_t kMaxSearch = 1 << 20;
// Three frames of the longest kind (layer II, 160 kbit/s at 8 kHz: 2881
// bytes) fit many times over, so a candidate's followers are always in view.
constexpr std::size_t kWindowSize = 64 * 1024;
constexpr std::size_t kHeaderSize = 4;

struct FrameHeader {
  int version;  // 3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5 (the raw field)
  int layer;
  int rate;
  bool mono;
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
  const int rate = kMpeg1Rates[rateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  const int bitRate = kBitRates[mpeg1 ? 0 : 1][layer == 2 ? 0 : 1][bitRateIndex] * 1000;
  const int padding = (p[2] >> 1) & 1;
  // Layer III of MPEG-2 and 2.5 carries half as many samples per frame.
  const int slotsFactor = (layer == 3 && !mpeg1) ? 72 : 144;
  const std::size_t length = static_cast<std::size_t>(slotsFactor * bitRate / rate + padding);
  const bool mono = (p[3] >> 6) == 3;
  return FrameHeader{version, layer, rate, mono, length};
}

bool agree(const FrameHeader& a, const FrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate && a.mono == b.mono;
}

// The part of the clip around the search position, read as the search
// moves on. Reads start at the candidate being tried, so its followers are
// in the same window.
class Window {
 public:
  Window(ClipSource& clip, std::uint64_t end) : clip_(clip), end_(end), bytes_(kWindowSize) {}

  // The header at `at`, read again from `from` if it is not in view; null
  // when the clip has no 4 bytes there.
  const std::uint8_t* header(std::uint64_t at, std::uint64_t from) {
    if (at + kHeaderSize > end_) return nullptr;
    if (at < base_ || at + kHeaderSize > base_ + filled_) {
      base_ = from;
      filled_ = clip_.readAt(base_, bytes_.data(),
                             static_cast<std::size_t>(std::min<std::uint64_t>(kWindowSize, end_ - base_)));
      if (at < base_ || at + kHeaderSize > base_ + filled_) return nullptr;
    }
    return bytes_.data() + (at - base_);
  }

 private:
  ClipSource& clip_;
  const std::uint64_t end_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t base_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace

std::optional<MpegStream> recogniseMpegStream(ClipSource& clip, const std::atomic<bool>& stop) {
  const AudioSpan span = audioSpanOf(clip);
  if (span.begin >= span.end) return std::nullopt;
  Window window(clip, span.end);
  const std::uint64_t giveUp = span.begin + std::min<std::uint64_t>(kMaxSearch, span.end - span.begin);

  int rejected = 0;
  for (std::uint64_t at = span.begin; at < giveUp && rejected < kMaxRejectedCandidates; ++at) {
    if ((at - span.begin) % kWindowSize == 0 && stop.load(std::memory_order_relaxed)) break;
    const std::uint8_t* bytes = window.header(at, at);
    if (bytes == nullptr) break;  // the clip ends, or cannot be read, here
    const auto first = parseHeader(bytes);
    if (!first) continue;
    std::uint64_t next = at + first->length;
    bool accepted = true;
    for (int follower = 0; follower < 2 && accepted; ++follower) {
      const std::uint8_t* followerBytes = window.header(next, at);
      const auto header = followerBytes ? parseHeader(followerBytes) : std::nullopt;
      accepted = header && agree(*first, *header);
      if (accepted) next += header->length;
    }
    if (accepted) {
      return MpegStream{at, span.end, first->layer, first->rate, first->mono ? 1 : 2};
    }
    ++rejected;
  }
  return std::nullopt;
}

std::size_t mpegFrameLength(const std::uint8_t* header) {
  const auto parsed = parseHeader(header);
  return parsed ? parsed->length : 0;
}

std::optional<MpegStream> findMpegStream(const std::uint8_t* bytes, std::size_t size) {
  MemoryClip clip(bytes, size);
  const std::atomic<bool> never{false};
  return recogniseMpegStream(clip, never);
}

}  // namespace ravelko
