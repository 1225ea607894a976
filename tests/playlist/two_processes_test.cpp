// Two processes (two windows of the program, or one started twice) add and
// delete entries of one music.ini at random, as fast as they can. Every
// change is a read-modify-replace under the lock, so none undoes the other's:
// the file ends holding exactly each one's adds minus its deletes. (A write
// may give up when the other process holds the lock too long, say while a
// loaded disk is slow to flush; it then changes nothing, and is left out.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "playlist/playlist_file.h"
#include "test_support.h"

namespace ravelko {
namespace {

using testing::gbk;
using testing::readFile;
using testing::shown;
using testing::TempFolder;

constexpr int kProcesses = 2;
constexpr int kStepsEach = 1000;
constexpr int kNamesEach = 12;

struct Step {
  bool add;
  Text name;
};

// Names of the kinds that once went wrong, one set per process.
Text nameOf(int process, int index) {
  static const Text kinds[] = {"[01] Dog", "[MV] glass", gbk("a＝b"), gbk("晚安"), " lead",
                               "trail ", gbk("Café"), "Live.Set", gbk("노래 🎵"), "song",
                               "Song", "x"};
  return kinds[index % std::size(kinds)] + " " + std::to_string(process) + "-" +
         std::to_string(index);
}

Text pathOf(const Text& name) { return "/music/" + name + ".mp3"; }

std::vector<Step> planOf(int process, unsigned seed) {
  std::mt19937 random(seed + static_cast<unsigned>(process));
  std::vector<Step> plan;
  for (int i = 0; i < kStepsEach; ++i) {
    plan.push_back({random() % 3 != 0, nameOf(process, static_cast<int>(random() % kNamesEach))});
  }
  return plan;
}

// Where a process leaves which of its steps were made ('1') or given up ('0').
std::string doneFile(const TempFolder& folder, int process) {
  return folder / ("done-" + std::to_string(process));
}

TEST(TwoProcesses, NoChangeIsLost) {
  const char* fixed = std::getenv("RAVELKO_TEST_SEED");
  const unsigned seed = fixed != nullptr ? static_cast<unsigned>(std::strtoul(fixed, nullptr, 10))
                                         : static_cast<unsigned>(time(nullptr));
  SCOPED_TRACE("RAVELKO_TEST_SEED=" + std::to_string(seed));
  TempFolder folder;
  const std::string ini = folder / "music.ini";

  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const PlaylistFile playlist(ini);
      std::string done;
      for (const Step& step : planOf(process, seed)) {
        const bool made = step.add ? playlist.add(step.name, pathOf(step.name)) : playlist.remove(step.name);
        done += made ? '1' : '0';
      }
      testing::writeFile(doneFile(folder, process), done);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << child << " failed";
  }

  std::set<Text> expected;
  for (int process = 0; process < kProcesses; ++process) {
    const std::string done = readFile(doneFile(folder, process)).value_or("");
    ASSERT_EQ(done.size(), static_cast<std::size_t>(kStepsEach));
    EXPECT_GT(std::count(done.begin(), done.end(), '1'), kStepsEach * 9 / 10) << "most writes gave up";
    const std::vector<Step> plan = planOf(process, seed);
    for (int i = 0; i < kStepsEach; ++i) {
      const Step& step = plan[static_cast<std::size_t>(i)];
      if (done[static_cast<std::size_t>(i)] != '1') continue;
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
  std::size_t bytes = gbk("[音乐]\r\n").size();
  for (const Text& name : expected) {
    EXPECT_EQ(playlist.pathOf(name), pathOf(name)) << shown(name);
    bytes += name.size() + 1 + pathOf(name).size() + 2;
  }
  EXPECT_EQ(readFile(ini).value_or("").size(), bytes) << "lines beyond the entries";
}

}  // namespace
}  // namespace ravelko
