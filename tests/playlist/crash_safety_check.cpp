#include "tests/playlist/crash_safety_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "tests/playlist/test_support.h"

namespace ravelko::testing {
namespace {

using namespace std::chrono;

constexpr char kExtraName[] = "Extra";
constexpr char kExtraPath[] = "/music/Extra.mp3";

// Temporary files that a killed writer left behind; they must not pile up
// across rounds and slow the folder down.
void removeLeftovers(const TempFolder& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder / "")) {
    std::error_code ignored;
    if (entry.path().filename() != "music.ini") std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace

void addAndRemoveForever(const std::string& ini, const std::function<void()>& ready) {
  const PlaylistFile playlist(ini);
  ready();
  for (;;) {
    playlist.add(kExtraName, kExtraPath);
    playlist.remove(kExtraName);
  }
}

void expectKilledWritersLeaveWholeFiles(const KillWriter& killWriter, seconds duration) {
  TempFolder folder;
  const std::string path = folder / "music.ini";
  // Large enough that a write which is not atomic has a wide window to be caught in.
  std::string oldBytes = gbk("[音乐]\r\n");
  for (int i = 0; i < 2000; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "Entry%04d=/music/folder/Entry%04d.mp3\r\n", i, i);
    oldBytes += line;
  }
  const std::string newBytes = oldBytes + kExtraName + "=" + kExtraPath + "\r\n";
  const PlaylistFile playlist(path);

  // Kill moments spread over two cycles of this machine's add and remove.
  writeFile(path, oldBytes);
  auto start = steady_clock::now();
  constexpr int kCalibrationCycles = 5;
  for (int i = 0; i < kCalibrationCycles; ++i) {
    playlist.add(kExtraName, kExtraPath);
    playlist.remove(kExtraName);
  }
  auto cycle = duration_cast<microseconds>(steady_clock::now() - start) / kCalibrationCycles;
  ASSERT_EQ(readFile(path), oldBytes) << "remove does not undo add";

  unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, std::max<long>(1, 2 * cycle.count()));

  int sawOld = 0, sawNew = 0;
  auto deadline = steady_clock::now() + duration;
  for (int i = 0; i < 500 && steady_clock::now() < deadline; ++i) {
    writeFile(path, oldBytes);
    killWriter(path, microseconds(delay(random)));
    if (::testing::Test::HasFatalFailure()) return;

    auto now = readFile(path);
    if (now == oldBytes) {
      ++sawOld;
    } else if (now == newBytes) {
      ++sawNew;
    } else {
      FAIL() << "after kill " << i << " music.ini holds "
             << (now ? std::to_string(now->size()) + " bytes" : "nothing") << ", neither the old "
             << oldBytes.size() << " nor the new " << newBytes.size();
    }
    removeLeftovers(folder);
  }
  // Both outcomes must occur, or the kills never hit a write in progress.
  EXPECT_GT(sawOld, 0);
  EXPECT_GT(sawNew, 0);
}

}  // namespace ravelko::testing
