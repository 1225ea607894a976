// Two running boards (two processes) change cells of one board.ini at once,
// as fast as they can: set sounds, captions, and reset. Every change is a
// read-modify-replace under the lock, so neither undoes the other's: each
// cell ends as the last change its process made to it. (A write that gives
// up on the lock changes nothing and is left out.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "board/board_file.h"
#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

using testing::readFile;
using testing::TempFolder;

constexpr int kProcesses = 2;
constexpr int kStepsEach = 400;

enum class Kind { sound, caption, reset };
struct Step {
  Kind kind;
  CellAddress cell;  // each process changes cells of its own rows
  std::string value;
};

Step stepOf(int process, std::mt19937& random) {
  const int row = 1 + process * 3 + static_cast<int>(random() % 3);
  const int column = 1 + static_cast<int>(random() % 7);
  const Kind kind = static_cast<Kind>(random() % 3);
  const std::string value = std::to_string(random() % 1000);
  return {kind, {row, column}, kind == Kind::sound ? "/sounds/" + value + ".wav" : "声" + value};
}

TEST(TwoBoards, NoChangeIsLost) {
  TempFolder folder;
  const std::string ini = folder / "board.ini";
  const unsigned seed = static_cast<unsigned>(time(nullptr));
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const BoardFile board(ini);
      std::mt19937 random(seed + static_cast<unsigned>(process));
      std::string done;
      for (int i = 0; i < kStepsEach; ++i) {
        const Step step = stepOf(process, random);
        const BoardWrite result =
            step.kind == Kind::sound     ? board.setSound(step.cell, step.value, -1.5)
            : step.kind == Kind::caption ? board.setCaption(step.cell, step.value)
                                         : board.reset(step.cell);
        done += result == BoardWrite::written ? '1' : '0';
      }
      testing::writeFile(folder / ("done-" + std::to_string(process)), done);
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  BoardCustomisation expected;
  for (int process = 0; process < kProcesses; ++process) {
    const std::string done = readFile(folder / ("done-" + std::to_string(process))).value_or("");
    ASSERT_EQ(done.size(), static_cast<std::size_t>(kStepsEach));
    std::mt19937 random(seed + static_cast<unsigned>(process));
    for (int i = 0; i < kStepsEach; ++i) {
      const Step step = stepOf(process, random);
      if (done[static_cast<std::size_t>(i)] != '1') continue;
      if (step.kind == Kind::reset) {
        expected.erase(step.cell);
      } else if (step.kind == Kind::sound) {
        expected[step.cell].sound = step.value;
        expected[step.cell].gainDb = -1.5;
      } else {
        expected[step.cell].caption = step.value;
      }
    }
  }
  testing::stderrOf([&] { EXPECT_EQ(BoardFile(ini).readAll(), expected); });
}

}  // namespace
}  // namespace ravelko
