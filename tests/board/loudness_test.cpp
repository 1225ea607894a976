// Loudness of synthetic signals against values that follow from ITU-R
// BS.1770 itself, and the gain rule on top of it.
#include "board/loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "board/cell_customisation.h"

namespace ravelko {
namespace {

constexpr unsigned kRate = 48000;

// A 997 Hz sine (the R128 test tone) at amplitude, on each of channels.
std::vector<float> sine(double amplitude, double seconds, unsigned channels = 1) {
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  std::vector<float> samples;
  samples.reserve(frames * channels);
  for (std::size_t i = 0; i < frames; ++i) {
    const double value =
        amplitude * std::sin(2 * std::numbers::pi * 997.0 * static_cast<double>(i) / kRate);
    for (unsigned c = 0; c < channels; ++c) samples.push_back(static_cast<float>(value));
  }
  return samples;
}

Loudness measured(const std::vector<float>& samples, unsigned channels = 1) {
  const auto loudness = measureLoudness(samples.data(), samples.size() / channels, channels, kRate);
  EXPECT_TRUE(loudness.has_value());
  return loudness.value_or(Loudness{});
}

double dB(double amplitude) { return 20 * std::log10(amplitude); }

// BS.1770: a full-scale sine on one channel reads -3.01 LUFS (its mean
// square is 1/2; the K filter is close to 0 dB at 997 Hz and the -0.691
// offset cancels it); each further channel of the same signal adds its power.
TEST(Loudness, ASineReadsAsBs1770Says) {
  struct Case {
    double amplitude;
    unsigned channels;
    double lufs;
  } cases[] = {{1.0, 1, -3.01}, {0.1, 1, -23.01}, {1.0, 2, 0.0}, {0.5, 2, dB(0.5)}};
  for (const Case& c : cases) {
    const Loudness loudness = measured(sine(c.amplitude, 5, c.channels), c.channels);
    EXPECT_NEAR(loudness.integratedLufs, c.lufs, 0.05) << c.amplitude << " x" << c.channels;
    EXPECT_NEAR(loudness.truePeakDbtp, dB(c.amplitude), 0.1) << c.amplitude << " x" << c.channels;
  }
}

TEST(Loudness, SixteenBitSamplesReadAsTheirFloats) {
  const std::vector<float> floats = sine(0.25, 3);
  std::vector<std::int16_t> shorts;
  for (float f : floats) shorts.push_back(static_cast<std::int16_t>(std::lround(f * 32767)));
  const auto fromShorts = measureLoudness(shorts.data(), shorts.size(), 1, kRate);
  ASSERT_TRUE(fromShorts);
  EXPECT_NEAR(fromShorts->integratedLufs, measured(floats).integratedLufs, 0.01);
}

TEST(Loudness, TwoSoundsThirtyDecibelsApartGetGainsThirtyApart) {
  const auto loud = gainFor(measured(sine(1.0, 5)));
  const auto quiet = gainFor(measured(sine(std::pow(10, -30.0 / 20), 5)));
  ASSERT_TRUE(loud && quiet);
  EXPECT_NEAR(*quiet - *loud, 30.0, 0.05);
  EXPECT_NEAR(*loud, kTargetLufs - (-3.01), 0.05);
}

TEST(Loudness, TheGainKeepsThePeakUnderTheCeiling) {
  // A quiet tone with one loud click: the tone asks for much gain, the click allows little.
  std::vector<float> samples = sine(0.01, 5);
  samples[kRate] = 0.9f;
  const Loudness loudness = measured(samples);
  const auto gain = gainFor(loudness);
  ASSERT_TRUE(gain);
  EXPECT_LT(*gain, kTargetLufs - loudness.integratedLufs - 1);
  EXPECT_NEAR(*gain + loudness.truePeakDbtp, kPeakCeilingDbfs, 1e-9);
  EXPECT_NEAR(loudness.truePeakDbtp, dB(0.9), 0.5);
}

TEST(Loudness, TheGainIsCappedAtTwentyDecibels) {
  const auto gain = gainFor(measured(sine(std::pow(10, -50.0 / 20), 5)));
  ASSERT_TRUE(gain);
  EXPECT_EQ(*gain, kMaxGainDb);
  const auto loudSound = gainFor({.integratedLufs = 10, .truePeakDbtp = 0});
  EXPECT_EQ(loudSound, -26.0);
  EXPECT_EQ(gainFor({.integratedLufs = 100, .truePeakDbtp = 90}), kMinGainDb);
}

TEST(Loudness, SilenceIsSilentAndHasNoGain) {
  const Loudness zeros = measured(std::vector<float>(kRate * 3, 0.0f));
  EXPECT_TRUE(zeros.silent());
  EXPECT_TRUE(std::isinf(zeros.truePeakDbtp));
  EXPECT_FALSE(gainFor(zeros));
  // Under the absolute gate (-70 LUFS) is silence too.
  EXPECT_TRUE(measured(sine(std::pow(10, -80.0 / 20), 3)).silent());
  EXPECT_TRUE(measured({}).silent());
}

TEST(Loudness, ASoundShorterThanAGatingBlockIsMeasuredOverItsLength) {
  const Loudness click = measured(sine(0.5, 0.2));
  EXPECT_FALSE(click.silent());
  EXPECT_NEAR(click.integratedLufs, dB(0.5) - 3.01, 0.3);
}

TEST(Loudness, AMeterOfNoSuchFormatMeasuresNothing) {
  EXPECT_FALSE(LoudnessMeter(0, kRate).valid());
  EXPECT_FALSE(LoudnessMeter(2, 100).valid());
  EXPECT_FALSE(measureLoudness(static_cast<const float*>(nullptr), 0, 9, kRate));
}

}  // namespace
}  // namespace ravelko
