/*
 * Turns decoded 16-bit samples into the bytes the streams take: each mono sample is written twice
 * to make stereo, and below full gain every sample is scaled on its own.
 */
#include "audio/pulse/sample_shaping.h"

#include <cstring>

namespace ravelko {

std::size_t shapedSampleCount(std::size_t frames, int channels) {
  return frames * static_cast<std::size_t>(channels == 1 ? 2 : channels);
}

void shapeSamples(const std::int16_t* samples, int channels, int gainPermille, std::size_t from,
                  std::size_t count, std::uint8_t* into) {
  const std::size_t copies = channels == 1 ? 2 : 1;
  if (copies == 1 && gainPermille >= 1000) {
    std::memcpy(into, samples + from, count * sizeof(std::int16_t));
    return;
  }
  // Shaped index i reads source sample i / copies, so for mono i = 5 reads samples[2] as its right
  // copy.
  for (std::size_t i = from; i < from + count; ++i) {
    // Never louder than the clip, so the product stays in range.
    const std::int16_t sample = samples[i / copies];
    const auto value =
        gainPermille >= 1000 ? sample : static_cast<std::int16_t>(sample * gainPermille / 1000);
    std::memcpy(into, &value, sizeof value);
    into += sizeof value;
  }
}

}  // namespace ravelko
