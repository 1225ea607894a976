#include "audio/decode/clip_tags.h"

#include <cstring>

namespace ravelko {
namespace {

constexpr std::size_t kId3v2HeaderSize = 10;
constexpr std::size_t kId3v2FooterSize = 10;
constexpr std::uint8_t kId3v2FooterFlag = 0x10;
constexpr std::size_t kId3v1Size = 128;
constexpr std::size_t kApeFooterSize = 32;  // the header, when present, is as large
constexpr std::uint32_t kApeHasHeader = 0x80000000u;
// More leading tags than any tagger writes; bounds the reads on a clip made
// of nothing but tag headers.
constexpr int kMaxLeadingTags = 16;

std::uint32_t littleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The whole length of the ID3v2 tag whose header is h, or 0 when h is none.
std::uint64_t id3v2Length(const std::uint8_t (&h)[kId3v2HeaderSize]) {
  if (h[0] != 'I' || h[1] != 'D' || h[2] != '3') return 0;
  const int major = h[3];
  if (major < 2 || major > 4 || h[4] == 0xFF) return 0;
  std::uint64_t size = 0;
  for (int i = 6; i < 10; ++i) {
    if (h[i] & 0x80) return 0;  // not synchsafe: not a tag after all
    size = (size << 7) | h[i];
  }
  const bool footer = major == 4 && (h[5] & kId3v2FooterFlag) != 0;
  return kId3v2HeaderSize + size + (footer ? kId3v2FooterSize : 0);
}

bool hasId3v1Before(ClipSource& clip, std::uint64_t end, std::uint64_t begin) {
  if (end < begin + kId3v1Size) return false;
  std::uint8_t tag[3];
  return clip.readAt(end - kId3v1Size, tag, sizeof tag) == sizeof tag && std::memcmp(tag, "TAG", 3) == 0;
}

// The length of the APEv2 tag that ends at end, or 0 when there is none.
std::uint64_t apeLengthBefore(ClipSource& clip, std::uint64_t end, std::uint64_t begin) {
  if (end < begin + kApeFooterSize) return 0;
  std::uint8_t footer[kApeFooterSize];
  if (clip.readAt(end - kApeFooterSize, footer, sizeof footer) != sizeof footer ||
      std::memcmp(footer, "APETAGEX", 8) != 0) {
    return 0;
  }
  // The size counts the items and the footer, not the header.
  const std::uint64_t size = littleEndian32(footer + 12);
  const bool header = (littleEndian32(footer + 20) & kApeHasHeader) != 0;
  const std::uint64_t length = size + (header ? kApeFooterSize : 0);
  if (size < kApeFooterSize || length > end - begin) return 0;
  return length;
}

}  // namespace

std::uint64_t afterLeadingTags(ClipSource& clip) {
  std::uint64_t at = 0;
  for (int tags = 0; tags < kMaxLeadingTags; ++tags) {
    std::uint8_t header[kId3v2HeaderSize];
    if (clip.readAt(at, header, sizeof header) != sizeof header) break;
    const std::uint64_t length = id3v2Length(header);
    if (length == 0) break;
    at += length;
  }
  return at;
}

AudioSpan audioSpanOf(ClipSource& clip) {
  AudioSpan span{afterLeadingTags(clip), clip.size()};
  if (span.begin >= span.end) return span;
  if (hasId3v1Before(clip, span.end, span.begin)) span.end -= kId3v1Size;
  span.end -= apeLengthBefore(clip, span.end, span.begin);
  return span;
}

}  // namespace ravelko
