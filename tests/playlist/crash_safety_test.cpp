// A writer killed at any moment leaves music.ini holding the old playlist or
// the new one, whole. The writer is a child process killed with SIGKILL at
// random moments spread over its add and remove cycle.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "playlist/playlist_file.h"
#include "test_support.h"

namespace ravelko {
namespace {

using namespace std::chrono;
using testing::gbk;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

constexpr char kExtraName[] = "Extra";
constexpr char kExtraPath[] = "/music/Extra.mp3";

[[noreturn]] void addAndRemoveForever(const PlaylistFile& playlist, int readyFd) {
  char ready = 'r';
  if (write(readyFd, &ready, 1) != 1) _exit(1);
  for (;;) {
    playlist.add(kExtraName, kExtraPath);
    playlist.remove(kExtraName);
  }
}

// Temporary files that a killed writer left behind; they must not pile up
// across iterations and slow the folder down.
void removeLeftovers(const TempFolder& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder / "")) {
    if (entry.path().filename() != "music.ini") std::filesystem::remove(entry.path());
  }
}

TEST(PlaylistCrashSafety, AKilledWriterLeavesTheOldOrTheNewPlaylistWhole) {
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
  auto deadline = steady_clock::now() + seconds(3);
  for (int i = 0; i < 500 && steady_clock::now() < deadline; ++i) {
    writeFile(path, oldBytes);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      addAndRemoveForever(playlist, ready[1]);
    }
    close(ready[1]);
    char signal;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(microseconds(delay(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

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

}  // namespace
}  // namespace ravelko
