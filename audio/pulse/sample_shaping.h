// Samples as the output's streams take them: mono widened to stereo (the
// server would do the same), scaled by the route's volume.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ravelko {

// How many samples the streams take for `frames` frames of `channels`
// interleaved samples: two channels for one.
std::size_t shapedSampleCount(std::size_t frames, int channels);

// Writes the shaped samples [from, from + count) of a block into `into` as
// native-endian bytes, each sample times gainPermille / 1000 (0..1000).
// Any part of a block may be written, so that a block can wrap around the
// end of a ring.
void shapeSamples(const std::int16_t* samples, int channels, int gainPermille, std::size_t from,
                  std::size_t count, std::uint8_t* into);

}  // namespace ravelko
