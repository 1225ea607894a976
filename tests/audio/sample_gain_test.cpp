/*
 * Checks SampleGain. At 0 dB, or when the gain is NaN, the gain is unity and apply hands back the
 * caller's own span. Other gains scale by 10^(dB/20) and saturate to the int16 range: +20 dB
 * multiplies by ten, so 4000 would be 40000 and is clamped to 32767.
 */
#include "audio/sample_gain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ravelko {
namespace {

// 0 dB hands back the very samples it was given: no copy on a click.
TEST(SampleGain, UnityIsTheSameSpan) {
  const std::vector<std::int16_t> samples{1, -2, 32767, -32768};
  SampleGain gain(0.0);
  EXPECT_TRUE(gain.unity());
  EXPECT_EQ(gain.apply(samples).data(), samples.data());
  EXPECT_TRUE(SampleGain(std::numeric_limits<double>::quiet_NaN()).unity());
}

struct GainCase {
  double db;
  std::int16_t in;
  std::int16_t out;
};

TEST(SampleGain, ScalesAndSaturates) {
  // 6.0206 dB is about a factor of two (1000 becomes 2000), and -200 dB drops 32767 to 0.
  for (const GainCase& c : {GainCase{6.0206, 1000, 2000}, GainCase{-6.0206, 1000, 500},
                            GainCase{20.0, -3000, -30000}, GainCase{20.0, 4000, 32767},
                            GainCase{20.0, -4000, -32768}, GainCase{-200.0, 32767, 0},
                            GainCase{1000.0, 1, 100}}) {
    SCOPED_TRACE(testing::Message() << c.db << " dB on " << c.in);
    SampleGain gain(c.db);
    const std::vector<std::int16_t> in{c.in};
    const auto out = gain.apply(in);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], c.out);
  }
}

}  // namespace
}  // namespace ravelko
