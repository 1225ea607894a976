// Two forked processes change one music.ini at once (two_processes_check.h).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/playlist/test_support.h"
#include "tests/playlist/two_processes_check.h"

namespace ravelko {
namespace {

using testing::kTwoProcesses;
using testing::readFile;
using testing::TempFolder;

// Where a process leaves which of its steps were made ('1') or given up ('0').
std::string doneFile(const TempFolder& folder, int process) {
  return folder / ("done-" + std::to_string(process));
}

// The seed is put in every failure message so the same plan can be run again. Each child writes
// its done record before _exit, and the parent reads those records only after every child has been
// reaped.
TEST(TwoProcesses, NoChangeIsLost) {
  const unsigned seed = testing::twoProcessesSeed();
  SCOPED_TRACE("RAVELKO_TEST_SEED=" + std::to_string(seed));
  TempFolder folder;
  const std::string ini = folder / "music.ini";

  std::vector<pid_t> children;
  for (int process = 0; process < kTwoProcesses; ++process) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // This is the child's branch. It leaves through _exit(0), which skips atexit handlers and
    // stdio flushing, so the child never goes back into the parent's test loop.
    if (child == 0) {
      testing::writeFile(doneFile(folder, process),
                         testing::runTwoProcessesPlan(ini, process, seed));
      _exit(0);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child that crashed, was killed or exited with a nonzero status fails the test here, before
    // any done file is read.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "process " << child << " failed";
  }

  std::vector<std::string> done;
  for (int process = 0; process < kTwoProcesses; ++process) {
    // A missing done file reads as "", so that process is passed on as having recorded no steps.
    done.push_back(readFile(doneFile(folder, process)).value_or(""));
  }
  testing::expectNoChangeLost(ini, done, seed);
}

}  // namespace
}  // namespace ravelko
