// libmpg123's own decode of a whole file, read by the library itself: the
// yardstick the player's output is compared with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelko::testing {

struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;  // interleaved
  // The samples decoded in the stream's first format only: what a player
  // that drops frames of another format hands its device.
  std::vector<std::int16_t> firstFormatSamples;
};

Decoded referenceDecode(const std::string& file);

// libsndfile's own decode of a whole file opened by path, read with
// sf_readf_short (float samples scaled to full scale and saturating, as
// the player reads them).
Decoded sndfileReferenceDecode(const std::string& file);

// The fixture folder's path for a fixture's file name.
std::string fixture(const std::string& name);

}  // namespace ravelko::testing
