/*
 * Each process replays a seeded random plan of adds and removes on one music.ini, writing '1' or
 * '0' per step for whether the write went through. A plan depends only on the seed and the process
 * number, so the checker rebuilds both plans and replays just the '1' steps into an expected set.
 * The file must then list exactly those names, each with its derived path, and be no longer than
 * the header plus their lines.
 */
#include "tests/playlist/two_processes_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <random>
#include <set>

#include "playlist/playlist_file.h"
#include "tests/playlist/test_support.h"

namespace ravelko::testing {
namespace {

constexpr int kStepsEach = 1000;
constexpr int kNamesEach = 12;

struct Step {
  bool add;
  Text name;
};

// Names of the kinds that once went wrong, one set per process.
Text nameOf(int process, int index) {
  static const Text kinds[] = {"[01] Dog",    "[MV] glass", gbk("a＝b"), gbk("晚安"),
                               " lead",       "trail ",     gbk("Café"), "Live.Set",
                               gbk("노래 🎵"), "song",       "Song",      "x"};
  // The " process-index" suffix keeps the two processes' names apart, so one's remove never
  // touches the other's adds.
  return kinds[index % std::size(kinds)] + " " + std::to_string(process) + "-" +
         std::to_string(index);
}

Text pathOf(const Text& name) { return "/music/" + name + ".mp3"; }

std::vector<Step> planOf(int process, unsigned seed) {
  std::mt19937 random(seed + static_cast<unsigned>(process));
  std::vector<Step> plan;
  for (int i = 0; i < kStepsEach; ++i) {
    // About two steps in three are adds; braced initialisation evaluates left to right, so the add
    // draw precedes the name draw in every replay.
    plan.push_back({random() % 3 != 0, nameOf(process, static_cast<int>(random() % kNamesEach))});
  }
  return plan;
}

}  // namespace

unsigned twoProcessesSeed() {
  const char* fixed = std::getenv("RAVELKO_TEST_SEED");
  return fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10))
                          : static_cast<unsigned>(std::time(nullptr));
}

std::string runTwoProcessesPlan(const std::string& ini, int process, unsigned seed) {
  const PlaylistFile playlist(ini);
  std::string done;
  for (const Step& step : planOf(process, seed)) {
    const bool made =
        step.add ? playlist.add(step.name, pathOf(step.name)) : playlist.remove(step.name);
    done += made ? '1' : '0';
  }
  return done;
}

void expectNoChangeLost(const std::string& ini, const std::vector<std::string>& done,
                        unsigned seed) {
  ASSERT_EQ(done.size(), static_cast<std::size_t>(kTwoProcesses));
  std::set<Text> expected;
  // Replaying process 0 fully before process 1 is enough: their names never overlap, so how the
  // writes interleaved in time cannot change the result.
  for (int process = 0; process < kTwoProcesses; ++process) {
    const std::string& made = done[static_cast<std::size_t>(process)];
    ASSERT_EQ(made.size(), static_cast<std::size_t>(kStepsEach));
    EXPECT_GT(std::count(made.begin(), made.end(), '1'), kStepsEach * 9 / 10)
        << "most writes gave up";
    const std::vector<Step> plan = planOf(process, seed);
    for (int i = 0; i < kStepsEach; ++i) {
      const Step& step = plan[static_cast<std::size_t>(i)];
      if (made[static_cast<std::size_t>(i)] != '1') continue;
      if (step.add) {
        expected.insert(step.name);
      } else {
        expected.erase(step.name);
      }
    }
  }
  const PlaylistFile playlist(ini);
  std::vector<Text> names = playlist.loadNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, std::vector<Text>(expected.begin(), expected.end()));
  // Each entry line is name, '=', path and CRLF; for example "x 0-11" (6 bytes) with "/music/x
  // 0-11.mp3" (17) adds 6+1+17+2 = 26.
  std::size_t bytes = gbk("[音乐]\r\n").size();
  for (const Text& name : expected) {
    EXPECT_EQ(playlist.pathOf(name), pathOf(name)) << shown(name);
    bytes += name.size() + 1 + pathOf(name).size() + 2;
  }
  EXPECT_EQ(readFile(ini).value_or("").size(), bytes) << "lines beyond the entries";
}

}  // namespace ravelko::testing
