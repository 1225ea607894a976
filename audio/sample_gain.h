// A clip's own gain (the loudness correction of a host's sound), applied to
// its decoded samples on the player's worker before the route's volume.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace ravelko {

// Used by one thread at a time.
class SampleGain {
 public:
  // gainDb outside -100..+40 dB is taken as the nearest end; NaN as 0 dB.
  explicit SampleGain(double gainDb);

  // 0 dB: nothing is ever scaled, copied or allocated.
  bool unity() const { return unity_; }

  // samples times the gain, each saturating at the 16-bit limits. At unity
  // the same span comes back; otherwise one inside this object, valid until
  // the next call.
  std::span<const std::int16_t> apply(std::span<const std::int16_t> samples);

 private:
  bool unity_ = true;
  float factor_ = 1.0f;
  std::vector<std::int16_t> scaled_;
};

}  // namespace ravelko
