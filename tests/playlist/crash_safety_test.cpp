// A forked writer killed with SIGKILL at random moments (crash_safety_check.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/playlist/crash_safety_check.h"

namespace ravelko {
namespace {

void forkWriterAndKillItAfter(const std::string& ini, std::chrono::microseconds delay) {
  // The pipe carries one byte from child to parent, and the parent's read blocks until ready()
  // runs in the writer, so the delay counts from a writer already at work rather than from fork.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[0]);
    testing::addAndRemoveForever(ini, [&] {
      char signal = 'r';
      if (write(ready[1], &signal, 1) != 1) _exit(1);
    });
  }
  close(ready[1]);
  char signal;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  close(ready[0]);
  std::this_thread::sleep_for(delay);
  // SIGKILL cannot be caught, so a writer caught inside a save stops right there; waitpid reaps it
  // before the next round looks at the file.
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
}

TEST(PlaylistCrashSafety, AKilledWriterLeavesTheOldOrTheNewPlaylistWhole) {
  testing::expectKilledWritersLeaveWholeFiles(forkWriterAndKillItAfter, std::chrono::seconds(3));
}

}  // namespace
}  // namespace ravelko
