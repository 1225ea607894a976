// The ring a clip's audio waits in for the server: what goes in comes out
// in order and shaped as the streams take it, also across the ring's end.
#include "audio/pulse/staged_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace ravelko {
namespace {

struct Case {
  const char* name;
  int channels;
  int gainPermille;
};

class StagedAudioTest : public ::testing::TestWithParam<Case> {};

std::vector<std::int16_t> samplesOf(std::span<const std::uint8_t> bytes) {
  std::vector<std::int16_t> samples(bytes.size() / sizeof(std::int16_t));
  if (samples.empty()) return samples;
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(std::int16_t));
  return samples;
}

TEST_P(StagedAudioTest, HandsOnEverySampleInOrderAcrossTheEnd) {
  const Case& c = GetParam();
  const int outChannels = c.channels == 1 ? 2 : c.channels;
  const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(outChannels);
  StagedAudio ring;
  // Five frames, filled three at a time.
  ring.resize(5 * frameBytes);

  std::vector<std::int16_t> expected, got;
  int wrapped = 0;
  const auto handOn = [&](std::size_t count) {
    const auto [head, tail] = ring.front(count);
    EXPECT_EQ(head.size() + tail.size(), count);
    wrapped += !tail.empty();
    for (const auto run : {head, tail}) {
      const auto samples = samplesOf(run);
      got.insert(got.end(), samples.begin(), samples.end());
    }
    ring.drop(count);
  };
  std::int16_t next = -3000;
  for (int turn = 0; turn < 12; ++turn) {
    std::vector<std::int16_t> block, shaped;
    for (int i = 0; i < 3 * c.channels; ++i) {
      block.push_back(next);
      next = static_cast<std::int16_t>(next + 517);
      const auto value = static_cast<std::int16_t>(block.back() * c.gainPermille / 1000);
      shaped.insert(shaped.end(), c.channels == 1 ? 2 : 1, value);
    }
    ASSERT_GE(ring.room(), 3 * frameBytes);
    ring.append(block.data(), 3, c.channels, c.gainPermille);
    expected.insert(expected.end(), shaped.begin(), shaped.end());
    // One frame at once, then all but up to two frames: what stays makes
    // the next blocks wrap around the ring's end at different places.
    handOn(frameBytes);
    handOn(ring.size() - std::min(ring.size(), static_cast<std::size_t>(turn % 3) * frameBytes));
  }
  handOn(ring.size());
  EXPECT_EQ(got, expected);
  EXPECT_GT(wrapped, 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, StagedAudioTest,
                         ::testing::Values(Case{"stereo", 2, 1000}, Case{"stereo_quieter", 2, 400},
                                           Case{"mono_widened", 1, 1000},
                                           Case{"mono_quieter", 1, 250},
                                           Case{"six_channels", 6, 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ravelko
