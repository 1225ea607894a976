// Two child processes, started with CreateProcessW, change one music.ini at
// once (two_processes_check.h).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/playlist/child_process_win32.h"
#include "tests/playlist/test_support.h"
#include "tests/playlist/two_processes_check.h"

namespace ravelko::testing {
namespace {

// Arguments: music.ini, the process's number, the seed, where it leaves what it made.
const ChildMode kRunPlan("two-processes-plan", [](const std::vector<std::string>& arguments) {
  // The child needs exactly four arguments. Any other count ends it with status 2, which the
  // parent's check of wait(0) against 0 reports as a failure.
  if (arguments.size() != 4) return 2;
  // The seed travels as decimal text and is turned back into an unsigned value, so every child
  // runs its plan from the parent's seed.
  const std::string done = runTwoProcessesPlan(arguments[0], std::stoi(arguments[1]),
                                               static_cast<unsigned>(std::stoul(arguments[2])));
  writeFile(arguments[3], done);
  return 0;
});

// This is the same check as the forked test, except that each child is a new process started in
// mode "two-processes-plan". The ini path, the child's number, the seed and its done file reach it
// on its command line.
TEST(TwoProcesses, NoChangeIsLost) {
  const unsigned seed = twoProcessesSeed();
  SCOPED_TRACE("RAVELKO_TEST_SEED=" + std::to_string(seed));
  TempFolder folder;
  const std::string ini = folder / "music.ini";
  auto doneFile = [&](int process) { return folder / ("done-" + std::to_string(process)); };

  std::vector<std::unique_ptr<ChildProcess>> children;
  // handles runs parallel to children: index i in each belongs to process i.
  std::vector<HANDLE> handles;
  for (int process = 0; process < kTwoProcesses; ++process) {
    children.push_back(std::make_unique<ChildProcess>(
        "two-processes-plan", std::vector<std::string>{ini, std::to_string(process),
                                                       std::to_string(seed), doneFile(process)}));
    ASSERT_TRUE(children.back()->started())
        << "process " << process << " not started: error " << children.back()->startError();
    handles.push_back(children.back()->handle());
  }
  // TRUE makes the call wait until every handle is signalled, with a limit of 120000 ms. Only
  // WAIT_OBJECT_0 means that all of them ended in time.
  ASSERT_EQ(
      WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, 120000),
      WAIT_OBJECT_0)
      << "the processes did not end";
  std::vector<std::string> done;
  for (int process = 0; process < kTwoProcesses; ++process) {
    // wait(0) runs only after all the processes have ended, so the zero timeout cannot cut a
    // running child short. Each child must give the result 0.
    ASSERT_EQ(children[static_cast<std::size_t>(process)]->wait(0), 0u)
        << "process " << process << " failed";
    done.push_back(readFile(doneFile(process)).value_or(""));
  }
  expectNoChangeLost(ini, done, seed);
}

}  // namespace
}  // namespace ravelko::testing
