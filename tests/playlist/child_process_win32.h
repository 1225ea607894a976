// Windows only: this test program started again as a child process that
// runs one named mode instead of the tests, for the tests of what two
// processes, or a process killed halfway, do to one file.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ravelko::testing {

// What a child runs: its arguments in, its exit code out.
using ChildModeFunction = int (*)(const std::vector<std::string>& arguments);

// Registers a mode under name, for a static object in the file that owns it.
struct ChildMode {
  ChildMode(const char* name, ChildModeFunction run);
};

// main's first step: when this process was started as a child, runs its mode
// and gives its exit code; otherwise nothing.
std::optional<int> runChildModeIfAsked();

class ChildProcess {
 public:
  // Starts this program in mode with arguments (UTF-8, passed through the
  // wide command line whole). started() tells whether it could be.
  ChildProcess(const std::string& mode, const std::vector<std::string>& arguments);
  // A child still running is terminated: no test leaves one behind.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return process_ != nullptr; }
  // Why it could not be started (GetLastError), when it could not.
  DWORD startError() const { return startError_; }
  HANDLE handle() const { return process_; }
  // Waits for the end; its exit code, or nothing when it did not end within
  // timeout.
  std::optional<DWORD> wait(DWORD timeout);
  // Ends it at once, wherever it is, and waits until it has ended.
  void terminate();

 private:
  HANDLE process_ = nullptr;
  DWORD startError_ = ERROR_SUCCESS;
};

}  // namespace ravelko::testing
