// The folder of the host's copies on Windows: Chinese names through the W
// functions, devices and pipes refused without a read that could wait,
// paths spelt with either separator, and a folder that cannot be made.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "board/sound_library.h"
#include "tests/board/scratch_folder.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;
using namespace ravelko::testing;  // the scratch folder and its file helpers

std::string withSeparator(std::string path, char separator) {
  std::replace_if(
      path.begin(), path.end(), [](char c) { return c == '/' || c == '\\'; }, separator);
  return path;
}

TEST(SoundLibraryWindows, AChineseSourceGoesIntoAChineseFolder) {
  ScratchFolder folder("声音测试-");
  fs::create_directory(pathFromUtf8(folder / "音乐"));
  const std::string source = folder / "音乐/欢呼掌声 (现场).WAV";
  writeBytes(source, "RIFF bytes of a cheer");
  const SoundLibrary library(withSeparator(folder / "数据/声音", '\\'));
  const ImportResult result = library.importCopy(source);
  ASSERT_TRUE(result.ok()) << static_cast<int>(result.error) << " error " << result.errorNumber;
  EXPECT_EQ(result.copyPath.rfind(library.folder() + "\\", 0), 0u) << result.copyPath;
  EXPECT_EQ(pathFromUtf8(result.copyPath).extension(), ".wav");
  EXPECT_EQ(readBytes(result.copyPath), "RIFF bytes of a cheer");
  // The folder's name on disk is the Chinese one, not its bytes in a code page.
  EXPECT_TRUE(fs::is_directory(pathFromUtf8(folder.path()) / L"\u6570\u636E" / L"\u58F0\u97F3"));
  // Once more, from another Chinese name: the same copy.
  writeBytes(folder / "音乐/掌声.wav", "RIFF bytes of a cheer");
  EXPECT_EQ(library.importCopy(folder / "音乐/掌声.wav").copyPath, result.copyPath);
  EXPECT_EQ(namesIn(library.folder()).size(), 1u);
}

TEST(SoundLibraryWindows, DevicesPipesAndFoldersAreRefusedWithoutWaiting) {
  ScratchFolder folder;
  // A pipe with a server but no writer: a read from it would wait for ever.
  const std::wstring pipeName =
      L"\\\\.\\pipe\\ravelko-sound-library-" + std::to_wstring(GetCurrentProcessId());
  HANDLE pipe = CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 4096,
                                 4096, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  const std::string pipeUtf8 =
      "\\\\.\\pipe\\ravelko-sound-library-" + std::to_string(GetCurrentProcessId());
  fs::create_directory(pathFromUtf8(folder / "文件夹.wav"));
  const SoundLibrary library(folder / "sounds");
  for (const std::string& source :
       {pipeUtf8, withSeparator(pipeUtf8, '/'), std::string("NUL"), std::string("nul.wav"),
        std::string("CON"), std::string("aux"), folder / "文件夹.wav",
        withSeparator(folder / "文件夹.wav", '\\')}) {
    EXPECT_EQ(library.importCopy(source).error, ImportError::notAFile) << source;
  }
  // Nor is a cell's sound there to play when board.ini names one of them.
  for (const std::string& sound : {pipeUtf8, std::string("NUL"), std::string("CON")})
    EXPECT_FALSE(soundIsPresent(sound)) << sound;
  CloseHandle(pipe);
  EXPECT_TRUE(namesIn(library.folder()).empty());
}

TEST(SoundLibraryWindows, ErrorNumbersAreWin32Codes) {
  ScratchFolder folder;
  const ImportResult missing = SoundLibrary(folder / "sounds").importCopy(folder / "无.wav");
  EXPECT_EQ(missing.error, ImportError::unreadable);
  EXPECT_EQ(missing.errorNumber, static_cast<int>(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(importErrorText(missing.errorNumber), "error 2");
}

TEST(SoundLibraryWindows, EitherSeparatorNamesTheSameCopy) {
  ScratchFolder folder;
  writeBytes(folder / "a.wav", "a");
  writeBytes(folder / "b.wav", "b");
  for (const char separator : {'/', '\\'}) {
    SCOPED_TRACE(std::string(1, separator));
    const SoundLibrary library(withSeparator(folder / "sounds", separator));
    const std::string a = library.importCopy(folder / "a.wav").copyPath;
    const std::string b = library.importCopy(folder / "b.wav").copyPath;
    ASSERT_FALSE(a.empty() || b.empty());
    const std::string aSlashed = withSeparator(a, '/');
    const std::string aBackslashed = withSeparator(a, '\\');
    // In use under the other spelling: kept.
    EXPECT_EQ(library.removeUnused({aSlashed, withSeparator(b, '\\')}, std::chrono::seconds(0)), 0);
    EXPECT_FALSE(library.discardCopy(aBackslashed, {aSlashed}));
    EXPECT_TRUE(exists(a));
    // Discarded whichever way its path is spelt.
    EXPECT_TRUE(library.discardCopy(separator == '/' ? aBackslashed : aSlashed, {}));
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(library.removeUnused({}, std::chrono::seconds(0)), 1);
    EXPECT_TRUE(namesIn(library.folder()).empty());
  }
}

// A read-only attribute on a Windows folder does not stop writes into it, so
// a folder that cannot be made stands for one the host may not write: its
// parent is a file.
TEST(SoundLibraryWindows, AFolderThatCannotBeMadeIsSaidAndNothingIsLeft) {
  ScratchFolder folder;
  writeBytes(folder / "a.wav", "bytes");
  writeBytes(folder / "file", "not a folder");
  const ImportResult result = SoundLibrary(folder / "file/sounds").importCopy(folder / "a.wav");
  EXPECT_EQ(result.error, ImportError::readOnlyFolder);
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"a.wav", "file"}));
  EXPECT_EQ(readBytes(folder / "file"), "not a folder");
}

TEST(SoundLibraryWindows, ACopysPathIsAbsoluteInEitherSpelling) {
  const struct {
    std::string path;
    bool absolute;
  } cases[] = {
      {"C:\\Users\\我\\AppData\\Roaming\\Ravelko\\sounds\\0123456789abcdef.wav", true},
      {"d:/声音/a.wav", true},
      {"\\\\server\\share\\a.wav", true},
      {"/a.wav", true},
      {"C:a.wav", false},
      {"sounds\\a.wav", false},
      {"1:\\a.wav", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isAbsoluteSoundPath(c.path), c.absolute) << c.path;
}

TEST(SoundLibraryWindows, TheDefaultFolderIsSoundsInTheProgramsAppDataFolder) {
  const std::string folder = SoundLibrary::defaultFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(folder.ends_with("\\Ravelko\\sounds")) << folder;
  EXPECT_EQ(folder.find('/'), std::string::npos) << folder;
}

}  // namespace
}  // namespace ravelko
