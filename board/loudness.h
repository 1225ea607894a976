// The loudness of a sound (EBU R128, through libebur128) and the gain that
// brings it to the shipped clips' level.
//
// Channels are weighted as ITU-R BS.1770 weights front channels: a mono
// sound is measured as one channel, as the shipped clips were, so a mono
// full-scale 997 Hz sine reads -3.01 LUFS. A sound shorter than one 400 ms
// gating block (a click) has no integrated loudness; its loudness is taken
// over its whole length instead. Pure computation: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace ravelko {

// The level every sound is brought to, the shipped clips' own.
constexpr double kTargetLufs = -16.0;
// The highest a sound's true peak may reach after its gain.
constexpr double kPeakCeilingDbfs = -1.0;

struct Loudness {
  double integratedLufs = 0;  // -infinity for silence (nothing above the gate)
  double truePeakDbtp = 0;    // -infinity when every sample is zero
  bool silent() const;
};

// Takes a sound's samples block by block, so a long one never needs to be
// held whole. Interleaved, channel after channel, for each frame.
class LoudnessMeter {
 public:
  // REQUIRES: 1 <= channels <= 8, 8000 <= rate <= 384000 (else valid() is false).
  LoudnessMeter(unsigned channels, unsigned rate);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Whether the meter could be set up; an invalid meter measures nothing.
  bool valid() const;

  // Samples in -1.0 to 1.0 (full scale). frames: samples / channels.
  void add(const float* interleaved, std::size_t frames);
  void add(const std::int16_t* interleaved, std::size_t frames);

  // The loudness of everything added so far; empty when the meter is invalid.
  std::optional<Loudness> result() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A whole sound at once.
std::optional<Loudness> measureLoudness(const float* interleaved, std::size_t frames,
                                        unsigned channels, unsigned rate);
std::optional<Loudness> measureLoudness(const std::int16_t* interleaved, std::size_t frames,
                                        unsigned channels, unsigned rate);

// The gain in dB that brings the sound to kTargetLufs, lowered so that its
// true peak stays at or under kPeakCeilingDbfs and capped at kMaxGainDb (and
// never under kMinGainDb, so it can always be stored). Empty for silence.
std::optional<double> gainFor(const Loudness& loudness);

}  // namespace ravelko
