// A playlist that must refuse every write: an add and a remove are tried,
// both must fail, and what they said on stderr is for the test to read.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "playlist/playlist_file.h"
#include "tests/playlist/test_support.h"

namespace ravelko::testing {

inline std::string saidByRefusedWrites(const std::string& ini) {
  PlaylistFile playlist(ini);
  bool added = true, removed = true;
  const std::string said = stderrOf([&] {
    added = playlist.add("B", "/b.mp3");
    removed = playlist.remove("A");
  });
  EXPECT_FALSE(added);
  EXPECT_FALSE(removed);
  return said;
}

}  // namespace ravelko::testing
