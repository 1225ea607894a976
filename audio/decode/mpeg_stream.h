// Finds the MPEG audio stream (layer II or III) in a clip, reading it a
// window at a time.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "audio/decode/clip_source.h"

namespace ravelko {

struct MpegStream {
  std::uint64_t begin = 0;  // offset of the first accepted frame header
  std::uint64_t end = 0;    // one past the last audio byte (before trailing tags)
  int layer = 0;            // 2 or 3
  int rate = 0;             // samples per second
  int channels = 0;         // 1 or 2
};

// The audio stream of clip, or nothing when there is none.
//
// The tags around the audio are passed over as audioSpanOf (clip_tags.h)
// finds them. From there the bytes are searched for a frame header. A
// candidate is accepted when it and the two headers that follow it, each
// found exactly where the previous frame's length puts it, are valid and
// agree in MPEG version, layer, sampling rate and mono versus two channels
// (stereo, joint stereo and dual channel are one kind: encoders switch
// between the first two from frame to frame). The search gives up after 32
// rejected candidates, once it is 1 MiB past the leading tags, at the end of
// the audio, or as soon as stop is set.
std::optional<MpegStream> recogniseMpegStream(ClipSource& clip, const std::atomic<bool>& stop);

// The length in bytes of the frame whose header starts at header[0..3],
// or 0 when those bytes are no header of a layer II or III frame.
std::size_t mpegFrameLength(const std::uint8_t* header);

// The same for bytes[0, size) in memory.
std::optional<MpegStream> findMpegStream(const std::uint8_t* bytes, std::size_t size);

}  // namespace ravelko
