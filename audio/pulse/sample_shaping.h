// Samples as the output's streams take them: mono widened to stereo (the
// server would do the same), scaled by the route's volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ravelko {

// Writes `frames` frames of `channels` interleaved samples into out as
// native-endian bytes, two channels for one, each sample times
// gainPermille / 1000 (0..1000).
void shapeSamples(const std::int16_t* samples, std::size_t frames, int channels, int gainPermille,
                  std::vector<std::uint8_t>* out);

}  // namespace ravelko
