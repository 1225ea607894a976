#include "audio/decode/clip_format.h"

#include <cstring>

#include "audio/decode/clip_tags.h"

namespace ravelko {
namespace {

// An Ogg page header is 27 bytes and a segment table of up to 255; the
// first page of a stream carries only the identification packet, whose
// signature opens the page's body.
constexpr std::size_t kOggHeaderSize = 27;
constexpr std::size_t kOggSegmentsAt = 26;
constexpr std::size_t kHeadSize = 12;

bool startsWith(const std::uint8_t* bytes, std::size_t size, const char* magic, std::size_t length) {
  return size >= length && std::memcmp(bytes, magic, length) == 0;
}

ClipFormat oggContent(ClipSource& clip, std::uint64_t page) {
  std::uint8_t header[kOggHeaderSize];
  if (clip.readAt(page, header, sizeof header) != sizeof header) return ClipFormat::kOther;
  const std::uint64_t body = page + kOggHeaderSize + header[kOggSegmentsAt];
  std::uint8_t signature[8];
  const std::size_t got = clip.readAt(body, signature, sizeof signature);
  if (startsWith(signature, got, "\x01vorbis", 7)) return ClipFormat::kOggVorbis;
  if (startsWith(signature, got, "OpusHead", 8)) return ClipFormat::kOggOpus;
  return ClipFormat::kOther;
}

}  // namespace

SniffedFormat sniffClipFormat(ClipSource& clip) {
  const std::uint64_t begin = afterLeadingTags(clip);
  std::uint8_t head[kHeadSize];
  const std::size_t got = clip.readAt(begin, head, sizeof head);
  ClipFormat format = ClipFormat::kOther;
  if (got == kHeadSize && (startsWith(head, got, "RIFF", 4) || startsWith(head, got, "RF64", 4)) &&
      std::memcmp(head + 8, "WAVE", 4) == 0) {
    format = ClipFormat::kWave;
  } else if (startsWith(head, got, "fLaC", 4)) {
    format = ClipFormat::kFlac;
  } else if (startsWith(head, got, "OggS", 4)) {
    format = oggContent(clip, begin);
  }
  return {format, begin};
}

}  // namespace ravelko
