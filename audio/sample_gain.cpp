/*
 * Converts the decibel gain to a linear factor once, then scales each batch of samples into a
 * reused buffer, saturating at the 16-bit limits; 0 dB or NaN keeps unity.
 */
#include "audio/sample_gain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ravelko {
namespace {

constexpr double kQuietestDb = -100.0;  // full scale times this rounds to 0: silence
constexpr double kLoudestDb = 40.0;

}  // namespace

SampleGain::SampleGain(double gainDb) {
  if (std::isnan(gainDb) || gainDb == 0.0) return;
  unity_ = false;
  // For example, -6 dB gives 10^(-6/20) ≈ 0.501, and +50 dB is first clamped to 40, giving a
  // factor of 100.
  factor_ = static_cast<float>(std::pow(10.0, std::clamp(gainDb, kQuietestDb, kLoudestDb) / 20.0));
}

std::span<const std::int16_t> SampleGain::apply(std::span<const std::int16_t> samples) {
  if (unity_) return samples;
  scaled_.resize(samples.size());
  constexpr float kLow = std::numeric_limits<std::int16_t>::min();
  constexpr float kHigh = std::numeric_limits<std::int16_t>::max();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    scaled_[i] = static_cast<std::int16_t>(std::lrint(std::clamp(samples[i] * factor_, kLow, kHigh)));
  }
  return scaled_;
}

}  // namespace ravelko
