// A child writer, started with CreateProcessW, ended with TerminateProcess at
// random moments (crash_safety_check.h).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/wide_text.h"
#include "tests/playlist/child_process_win32.h"
#include "tests/playlist/crash_safety_check.h"

namespace ravelko::testing {
namespace {

// Arguments: music.ini, the name of the event that tells the writer is ready.
const ChildMode kWriter("add-and-remove-forever", [](const std::vector<std::string>& arguments) {
  if (arguments.size() != 2) return 2;
  HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, wideFromUtf8(arguments[1]).c_str());
  if (ready == nullptr) return 3;
  addAndRemoveForever(arguments[0], [ready] { SetEvent(ready); });
});

void startWriterAndTerminateItAfter(const std::string& ini, std::chrono::microseconds delay) {
  static int round = 0;
  const std::string name = "Local\\ravelko-test-writer-ready-" +
                           std::to_string(GetCurrentProcessId()) + "-" + std::to_string(round++);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, wideFromUtf8(name).c_str());
  ASSERT_NE(ready, nullptr);
  ChildProcess writer("add-and-remove-forever", {ini, name});
  if (!writer.started()) CloseHandle(ready);
  ASSERT_TRUE(writer.started()) << "error " << writer.startError();
  // The writer may also end before it is ready: that is a failure, not a hang.
  const HANDLE either[] = {ready, writer.handle()};
  const DWORD woken = WaitForMultipleObjects(2, either, FALSE, 60000);
  CloseHandle(ready);
  ASSERT_EQ(woken, WAIT_OBJECT_0) << "the writer ended or hung before it was ready";
  std::this_thread::sleep_for(delay);
  writer.terminate();
}

TEST(PlaylistCrashSafety, AKilledWriterLeavesTheOldOrTheNewPlaylistWhole) {
  // Starting a process costs far more under Wine than a fork: more time for
  // the same rounds.
  expectKilledWritersLeaveWholeFiles(startWriterAndTerminateItAfter, std::chrono::seconds(10));
}

}  // namespace
}  // namespace ravelko::testing
