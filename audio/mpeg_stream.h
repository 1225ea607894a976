// Finds the MPEG audio stream (layer II or III) inside a file's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ravelko {

struct MpegStream {
  std::size_t begin = 0;  // offset of the first accepted frame header
  std::size_t end = 0;    // one past the last audio byte (before ID3v1)
  int layer = 0;          // 2 or 3
  int rate = 0;           // samples per second
  int channels = 0;       // 1 or 2
};

// The audio stream in bytes[0, size), or nothing when there is none.
//
// A leading ID3v2 tag of major version 3 is skipped by its synchsafe size;
// a trailing 128-byte ID3v1 block ("TAG") is cut off. From there the bytes
// are searched for a frame header. A candidate is accepted when it and the
// two headers that follow it, each found exactly where the previous frame's
// length puts it, are valid and agree in MPEG version, layer, sampling rate
// and channel mode. The search gives up after 32 rejected candidates or at
// the end of the bytes.
std::optional<MpegStream> findMpegStream(const std::uint8_t* bytes, std::size_t size);

}  // namespace ravelko
