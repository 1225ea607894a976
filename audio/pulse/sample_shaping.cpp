#include "audio/pulse/sample_shaping.h"

#include <cstring>

namespace ravelko {

void shapeSamples(const std::int16_t* samples, std::size_t frames, int channels, int gainPermille,
                  std::vector<std::uint8_t>* out) {
  const std::size_t count = frames * static_cast<std::size_t>(channels);
  const std::size_t copies = channels == 1 ? 2 : 1;
  out->resize(count * copies * sizeof(std::int16_t));
  auto* to = reinterpret_cast<std::int16_t*>(out->data());
  if (copies == 1 && gainPermille >= 1000) {
    std::memcpy(to, samples, count * sizeof(std::int16_t));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // Never louder than the clip, so the product stays in range.
    const auto value = gainPermille >= 1000
                           ? samples[i]
                           : static_cast<std::int16_t>(samples[i] * gainPermille / 1000);
    for (std::size_t c = 0; c < copies; ++c) *to++ = value;
  }
}

}  // namespace ravelko
