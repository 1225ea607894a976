/*
 * Measures a sound's loudness with libebur128 and derives the gain that brings it to the target
 * level. LoudnessMeter hides a State that owns the libebur128 handle and counts the frames added.
 * add passes samples on to the library, and result reads the integrated loudness, falling back to
 * a whole-length window for sounds shorter than one gating block, along with the highest true peak
 * over all channels. measureLoudness runs one meter over a whole buffer, and gainFor turns a
 * Loudness into a dB gain kept inside the range board.ini can store.
 */
#include "board/loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/cell_customisation.h"

namespace ravelko {
namespace {
// Bounds of the constructor's arguments; outside them no handle is made and the meter stays
// invalid.
constexpr unsigned kMaxChannels = 8;
constexpr unsigned kMinRate = 8000;
constexpr unsigned kMaxRate = 384000;
constexpr std::uint64_t kGatingBlockMs = 400;
}  // namespace

struct LoudnessMeter::State {
  ebur128_state* meter = nullptr;
  unsigned channels = 0;
  unsigned rate = 0;
  std::uint64_t frames = 0;
  // The handle is freed here only, so State must never be copied; it lives behind a unique_ptr.
  ~State() {
    if (meter != nullptr) ebur128_destroy(&meter);
  }
};

bool Loudness::silent() const { return std::isinf(integratedLufs) && integratedLufs < 0; }

LoudnessMeter::LoudnessMeter(unsigned channels, unsigned rate) : state_(std::make_unique<State>()) {
  // Out-of-range arguments leave meter null, so valid() is false, every add does nothing and
  // result is empty.
  if (channels < 1 || channels > kMaxChannels || rate < kMinRate || rate > kMaxRate) return;
  state_->meter =
      ebur128_init(channels, rate, EBUR128_MODE_I | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
  state_->channels = channels;
  state_->rate = rate;
}

LoudnessMeter::~LoudnessMeter() = default;

bool LoudnessMeter::valid() const { return state_->meter != nullptr; }

void LoudnessMeter::add(const float* interleaved, std::size_t frames) {
  if (!valid() || frames == 0) return;
  ebur128_add_frames_float(state_->meter, interleaved, frames);
  // The frame count is kept to work out the sound's length in result.
  state_->frames += frames;
}

void LoudnessMeter::add(const std::int16_t* interleaved, std::size_t frames) {
  if (!valid() || frames == 0) return;
  ebur128_add_frames_short(state_->meter, interleaved, frames);
  state_->frames += frames;
}

std::optional<Loudness> LoudnessMeter::result() const {
  if (!valid()) return std::nullopt;
  Loudness loudness;
  if (ebur128_loudness_global(state_->meter, &loudness.integratedLufs) != EBUR128_SUCCESS) {
    return std::nullopt;
  }
  // Integrated loudness gates 400 ms blocks, so a sound shorter than one
  // block has none and would pass for silence: its loudness is taken over
  // its whole length instead.
  const std::uint64_t lengthMs = state_->frames * 1000 / state_->rate;
  // The fallback is used only when the integrated value is infinite and the sound lasts between 1
  // and 399 ms. A sound with no frames stays at -infinity and reads as silent.
  if (std::isinf(loudness.integratedLufs) && lengthMs > 0 && lengthMs < kGatingBlockMs &&
      ebur128_loudness_window(state_->meter, static_cast<unsigned long>(lengthMs),
                              &loudness.integratedLufs) != EBUR128_SUCCESS) {
    return std::nullopt;
  }
  double peak = 0;
  // The largest true peak of any channel counts, as a linear amplitude.
  for (unsigned channel = 0; channel < state_->channels; ++channel) {
    double channelPeak = 0;
    if (ebur128_true_peak(state_->meter, channel, &channelPeak) != EBUR128_SUCCESS)
      return std::nullopt;
    peak = std::max(peak, channelPeak);
  }
  loudness.truePeakDbtp =
      peak > 0 ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
  return loudness;
}

namespace {
template <typename Sample>
std::optional<Loudness> measureWhole(const Sample* interleaved, std::size_t frames,
                                     unsigned channels, unsigned rate) {
  LoudnessMeter meter(channels, rate);
  meter.add(interleaved, frames);
  return meter.result();
}
}  // namespace

std::optional<Loudness> measureLoudness(const float* interleaved, std::size_t frames,
                                        unsigned channels, unsigned rate) {
  return measureWhole(interleaved, frames, channels, rate);
}

std::optional<Loudness> measureLoudness(const std::int16_t* interleaved, std::size_t frames,
                                        unsigned channels, unsigned rate) {
  return measureWhole(interleaved, frames, channels, rate);
}

// For example, integrated -24 LUFS with a -3 dBTP peak gives min(8, 20) = 8, then min(8, -1 - -3)
// = 2, so 2 dB. A sound at -5 LUFS gives -11 dB. A gain cut below kMinGainDb by the peak limit is
// raised back to kMinGainDb by the clamp.
std::optional<double> gainFor(const Loudness& loudness) {
  // isfinite also refuses +infinity and NaN, which silent() alone would let through.
  if (loudness.silent() || !std::isfinite(loudness.integratedLufs)) return std::nullopt;
  double gain = std::min(kTargetLufs - loudness.integratedLufs, kMaxGainDb);
  if (std::isfinite(loudness.truePeakDbtp))
    gain = std::min(gain, kPeakCeilingDbfs - loudness.truePeakDbtp);
  return std::clamp(gain, kMinGainDb, kMaxGainDb);
}

}  // namespace ravelko
