/*
 * Lets the test program start itself again as a child that runs one named function. Static
 * ChildMode objects register functions by name in a shared map. ChildProcess builds a command line
 * from the program's own path, the child flag, the mode and each quoted argument, then owns the
 * child's handle. In the child, runChildModeIfAsked parses that line back and returns the mode's
 * exit code.
 */
#include "tests/playlist/child_process_win32.h"

#include <shellapi.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "platform/wide_text.h"

namespace ravelko::testing {
namespace {

constexpr wchar_t kChildFlag[] = L"--child-mode";

std::map<std::string, ChildModeFunction>& modes() {
  // A function-local static is built on first use, so ChildMode objects constructed during static
  // initialization in any file find the map ready.
  static std::map<std::string, ChildModeFunction> registered;
  return registered;
}

// One argument as CommandLineToArgvW reads it back: quoted, its quotes
// escaped, and the backslashes before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: for a\"b the one backslash becomes 2*1+1=3 and the
    // quote follows, giving "a\\\"b".
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

std::wstring ownPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer size may be truncated, so the buffer doubles (260 to 520) and
    // the call is tried again.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

ChildMode::ChildMode(const char* name, ChildModeFunction run) { modes()[name] = run; }

std::optional<int> runChildModeIfAsked() {
  int count = 0;
  std::unique_ptr<wchar_t*, decltype(&LocalFree)> argv(
      CommandLineToArgvW(GetCommandLineW(), &count), &LocalFree);
  // Element 0 is the program, 1 the flag and 2 the mode, so fewer than three means this is not a
  // child.
  if (argv == nullptr || count < 3 || std::wstring(argv.get()[1]) != kChildFlag)
    return std::nullopt;
  const auto mode = modes().find(utf8FromWide(argv.get()[2]));
  // An unregistered mode exits with 2.
  if (mode == modes().end()) return 2;
  std::vector<std::string> arguments;
  for (int i = 3; i < count; ++i) arguments.push_back(utf8FromWide(argv.get()[i]));
  return mode->second(arguments);
}

ChildProcess::ChildProcess(const std::string& mode, const std::vector<std::string>& arguments) {
  const std::wstring program = ownPath();
  std::wstring commandLine =
      quoted(program) + L" " + kChildFlag + L" " + quoted(wideFromUtf8(mode));
  for (const std::string& argument : arguments)
    commandLine += L" " + quoted(wideFromUtf8(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // Wine now and then refuses a start among many quick starts and ends;
  // a moment later it goes.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &info)) {
      CloseHandle(info.hThread);
      process_ = info.hProcess;
      return;
    }
    // After five failures process_ stays null, started() is false, and this keeps the last error.
    startError_ = GetLastError();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

ChildProcess::~ChildProcess() {
  if (process_ == nullptr) return;
  // A zero wait that times out means the child still runs.
  if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) terminate();
  CloseHandle(process_);
}

std::optional<DWORD> ChildProcess::wait(DWORD timeout) {
  DWORD code = 0;
  if (process_ == nullptr || WaitForSingleObject(process_, timeout) != WAIT_OBJECT_0 ||
      !GetExitCodeProcess(process_, &code)) {
    return std::nullopt;
  }
  return code;
}

void ChildProcess::terminate() {
  if (process_ == nullptr) return;
  TerminateProcess(process_, 9);
  WaitForSingleObject(process_, INFINITE);
}

}  // namespace ravelko::testing
