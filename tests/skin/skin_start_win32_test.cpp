// Two starts of skin_start.exe up to the skin, on the test session's display:
// - in a writable run folder: the carried library is written byte for byte,
//   hidden, skin 10 is applied, and the program goes on and ends normally;
// - where no SkinH_EL.dll can be loaded: the fatal box appears, closes on
//   Enter, and the process ends with exit code -1 without going on, having
//   said the fatal text on standard error, byte for byte as on Linux.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/encoding.h"
#include "platform/file_io.h"
#include "platform/wide_text.h"
#include "tests/skin/skin_test_folder.h"

namespace ravelko {
namespace {

using testing_support::ScratchFolder;

std::string contentsOf(const std::string& path) {
  const ByteSet bytes = readWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// skin_start.exe on a run folder, its standard output and error in files.
class SkinStart {
 public:
  SkinStart(const std::string& runFolder, const std::string& outFile, const std::string& errFile)
      : out_(inheritable(outFile)), err_(inheritable(errFile)) {
    std::wstring commandLine =
        L"\"" + wideFromUtf8(SKIN_START) + L"\" \"" + wideFromUtf8(runFolder) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out_;
    startup.hStdError = err_;
    PROCESS_INFORMATION info{};
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &info)) {
      CloseHandle(info.hThread);
      process_ = info.hProcess;
      id_ = info.dwProcessId;
    }
  }
  ~SkinStart() {
    if (process_ != nullptr) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 9);
      WaitForSingleObject(process_, INFINITE);
      CloseHandle(process_);
    }
    CloseHandle(out_);
    CloseHandle(err_);
  }
  SkinStart(const SkinStart&) = delete;
  SkinStart& operator=(const SkinStart&) = delete;

  bool started() const { return process_ != nullptr; }
  bool running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // Its exit code once it ended within timeout.
  std::optional<DWORD> exitCode(DWORD timeout) const {
    DWORD code = 0;
    if (WaitForSingleObject(process_, timeout) != WAIT_OBJECT_0) return std::nullopt;
    if (!GetExitCodeProcess(process_, &code)) return std::nullopt;
    return code;
  }
  // Its visible top-level window of the class and title, if any.
  HWND windowOf(const wchar_t* windowClass, const wchar_t* title) const {
    struct Search {
      DWORD id;
      const wchar_t* windowClass;
      const wchar_t* title;
      HWND found;
    } search{id_, windowClass, title, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
          auto* s = reinterpret_cast<Search*>(parameter);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {}, className[64] = {};
          GetWindowTextW(window, name, 64);
          GetClassNameW(window, className, 64);
          if (owner == s->id && IsWindowVisible(window) && std::wstring(name) == s->title &&
              std::wstring(className) == s->windowClass) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

 private:
  static HANDLE inheritable(const std::string& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(wideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  HANDLE out_, err_;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

TEST(SkinStart, InAWritableFolderWritesTheLibraryAndGoesOn) {
  ScratchFolder scratch;
  const std::string run = scratch.path() + "/writable";
  std::filesystem::create_directory(run);
  {
    SkinStart start(run, scratch.path() + "/out", scratch.path() + "/err");
    ASSERT_TRUE(start.started());
    EXPECT_EQ(start.exitCode(60000), 0u) << contentsOf(scratch.path() + "/err");
  }
  EXPECT_EQ(contentsOf(scratch.path() + "/out"), "applied\r\n");
  const std::string library = run + "/SkinH_EL.dll";
  EXPECT_TRUE(contentsOf(library) == contentsOf(BUILT_LIBRARY)) << "not the carried library";
  const DWORD attributes = GetFileAttributesW(wideFromUtf8(library).c_str());
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// Starts in a run folder that does not exist: nothing can be written there,
// and the system's search has no library of that name either. Waits for the
// fatal box, closes it with Enter, and waits for the end.
void startWithoutALibraryAndCloseTheBox(const ScratchFolder& scratch) {
  SkinStart start(scratch.path() + "/run", scratch.path() + "/out", scratch.path() + "/err");
  ASSERT_TRUE(start.started());
  const std::wstring title = wideFromText(textFromUtf8("错误"));
  HWND box = nullptr;
  for (int i = 0; i < 200 && box == nullptr && start.running(); ++i) {
    box = start.windowOf(L"#32770", title.c_str());
    if (box == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_NE(box, nullptr) << "no box titled 错误 appeared";
  EXPECT_TRUE(start.running()) << "the program ended before the box was closed";
  // Enter, as the user presses it: the box's default button answers.
  PostMessageW(box, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(box, WM_KEYUP, VK_RETURN, 0);
  EXPECT_EQ(start.exitCode(10000), static_cast<DWORD>(-1)) << "Enter did not end it";
}

TEST(SkinStart, WithoutALoadableLibraryShowsTheFatalBoxAndEnds) {
  ScratchFolder scratch;
  startWithoutALibraryAndCloseTheBox(scratch);
  EXPECT_EQ(contentsOf(scratch.path() + "/out"), "") << "it went on after the fatal error";
}

// The text on standard error is the same bytes as on Linux, its CR LF line
// ends included.
TEST(SkinStart, WithoutALoadableLibrarySaysTheFatalTextByteForByte) {
  ScratchFolder scratch;
  startWithoutALibraryAndCloseTheBox(scratch);
  EXPECT_EQ(contentsOf(scratch.path() + "/err"),
            "运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“"
            "SkinH_AttachRes”\r\n");
}

}  // namespace
}  // namespace ravelko
