// The Windows bodies of the platform layer where they carry their own risk:
// Chinese paths through the W functions, the atomic replacement over an
// existing file, and where music.ini lies.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "platform/app_data.h"
#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/run_directory.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

// A fresh folder under the user's temporary folder, removed afterwards.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() / ("ravelko-win-" + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // A UTF-8 path of name in the folder.
  std::string operator/(const std::string& utf8Name) const {
    return utf8FromWide(path_.wstring()) + "\\" + utf8Name;
  }

 private:
  std::filesystem::path path_;
};

ByteSet bytesOf(const std::string& text) { return ByteSet(text.begin(), text.end()); }

TEST(WindowsText, ChinesePathRoundTripsThroughUtf16) {
  const std::string utf8 = "C:\\音乐\\欢呼掌声 (现场).mp3";
  const Text gbk = textFromUtf8(utf8);
  EXPECT_EQ(gbk, "C:\\\xD2\xF4\xC0\xD6\\\xBB\xB6\xBA\xF4\xD5\xC6\xC9\xF9 (\xCF\xD6\xB3\xA1).mp3");
  const std::wstring wide = wideFromText(gbk);
  EXPECT_EQ(wide, L"C:\\\u97F3\u4E50\\\u6B22\u547C\u638C\u58F0 (\u73B0\u573A).mp3");
  EXPECT_EQ(textFromWide(wide), gbk);
  EXPECT_EQ(utf8FromWide(wideFromUtf8(utf8)), utf8);
}

// A character outside GBK (U+1F3B5) takes GB18030's four bytes and comes
// back whole.
TEST(WindowsText, CharacterOutsideGbkTakesFourBytes) {
  const std::string utf8 = "\xF0\x9F\x8E\xB5.mp3";
  const Text text = textFromUtf8(utf8);
  EXPECT_EQ(text, "\x94" "9\xC1" "9.mp3");  // as iconv writes it
  EXPECT_EQ(utf8FromText(text), utf8);
}

TEST(WindowsFiles, ChineseFileNameIsWrittenReadAndFound) {
  ScratchFolder folder;
  const std::string path = folder / "播放列表.ini";
  ASSERT_TRUE(createFileWith(path, bytesOf("abc")));
  EXPECT_FALSE(createFileWith(path, bytesOf("def")));  // exclusive
  EXPECT_EQ(readWholeFile(path), bytesOf("abc"));
  EXPECT_TRUE(entryExists(path));
  // The name on disk is the Chinese one, not its bytes in some code page.
  const std::filesystem::directory_iterator listing(wideFromUtf8(folder / ""));
  ASSERT_NE(listing, std::filesystem::directory_iterator());
  EXPECT_EQ(listing->path().filename().wstring(), L"\u64AD\u653E\u5217\u8868.ini");
}

TEST(WindowsFiles, AbsentFileReadsAsNothingAndAFolderDoesNotRead) {
  ScratchFolder folder;
  ByteSet bytes{1};
  EXPECT_TRUE(tryReadWholeFile(folder / "absent.ini", &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(tryReadWholeFile(folder / "no-folder\\absent.ini", &bytes));
  ASSERT_TRUE(makeFolderFor(folder / "sub\\x"));
  EXPECT_FALSE(tryReadWholeFile(folder / "sub", &bytes));
}

TEST(WindowsFiles, ReplacementOverAnExistingFileLeavesOnlyTheNewContent) {
  ScratchFolder folder;
  const std::string path = folder / "music.ini";
  ASSERT_TRUE(createFileWith(path, bytesOf("old content, longer than the new")));
  const FileStamp before = stampOf(path);
  EXPECT_EQ(replaceFile(path, bytesOf("new")), ReplaceResult::replaced);
  EXPECT_EQ(readWholeFile(path), bytesOf("new"));
  const FileStamp after = stampOf(path);
  EXPECT_TRUE(after.exists);
  EXPECT_NE(after, before);
  // Nothing else is left in the folder: no temporary file.
  const auto entries = std::distance(std::filesystem::directory_iterator(wideFromUtf8(folder / "")),
                                     std::filesystem::directory_iterator());
  EXPECT_EQ(entries, 1);
}

// Windows refuses to rename over a file another program holds open (an
// indexer, a virus scanner); one that lets go soon does not cost the change.
TEST(WindowsFiles, ReaderThatLetsGoSoonDoesNotStopTheReplacement) {
  ScratchFolder folder;
  const std::string path = folder / "music.ini";
  ASSERT_TRUE(createFileWith(path, bytesOf("old")));
  HANDLE reader = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  std::thread letGo([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    CloseHandle(reader);
  });
  EXPECT_EQ(replaceFile(path, bytesOf("new")), ReplaceResult::replaced);
  letGo.join();
  EXPECT_EQ(readWholeFile(path), bytesOf("new"));
}

TEST(WindowsFiles, ReadOnlyFileIsLeftAlone) {
  ScratchFolder folder;
  const std::string path = folder / "music.ini";
  ASSERT_TRUE(createFileWith(path, bytesOf("kept")));
  ASSERT_TRUE(SetFileAttributesW(wideFromUtf8(path).c_str(), FILE_ATTRIBUTE_READONLY));
  testing::internal::CaptureStderr();
  EXPECT_EQ(replaceFile(path, bytesOf("lost")), ReplaceResult::readOnlyFile);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("read-only"), std::string::npos);
  EXPECT_EQ(readWholeFile(path), bytesOf("kept"));
  SetFileAttributesW(wideFromUtf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, UpdateAppliesTheChangeUnderTheLock) {
  ScratchFolder folder;
  const std::string path = folder / "music.ini";
  UpdateStamps stamps;
  auto append = [](const ByteSet& old) -> std::optional<ByteSet> {
    ByteSet changed = old;
    changed.push_back('x');
    return changed;
  };
  EXPECT_EQ(updateFile(path, append, std::chrono::milliseconds(500), &stamps),
            ReplaceResult::replaced);
  EXPECT_EQ(updateFile(path, append, std::chrono::milliseconds(500)), ReplaceResult::replaced);
  EXPECT_EQ(readWholeFile(path), bytesOf("xx"));
  EXPECT_FALSE(stamps.before.exists);
  EXPECT_TRUE(stamps.after.exists);
}

// The folder's lock keeps a second writer out for its wait, from another
// thread as from another process.
TEST(WindowsFiles, HeldLockMakesASecondWriterBusy) {
  ScratchFolder folder;
  const std::string path = folder / "music.ini";
  auto [outcome, lock] = FileLock::acquire(path, std::chrono::milliseconds(100));
  ASSERT_EQ(outcome, FileLock::Outcome::locked);
  std::thread other([&] {
    testing::internal::CaptureStderr();
    EXPECT_EQ(updateFile(path, [](const ByteSet&) { return std::optional<ByteSet>(ByteSet{}); },
                         std::chrono::milliseconds(50)),
              ReplaceResult::busy);
    testing::internal::GetCapturedStderr();
  });
  other.join();
  lock.reset();
  EXPECT_EQ(FileLock::acquire(path, std::chrono::milliseconds(100)).first,
            FileLock::Outcome::locked);
}

TEST(WindowsFiles, HiddenFileHasTheAttribute) {
  ScratchFolder folder;
  const std::string path = folder / "SkinH_EL.dll";
  ASSERT_TRUE(createFileWith(path, bytesOf("MZ")));
  ASSERT_TRUE(hideFile(path));
  EXPECT_NE(GetFileAttributesW(wideFromUtf8(path).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// The skinning library's way in: LoadLibraryA by name, GetProcAddress of
// an export, and FreeLibrary at the end.
TEST(WindowsLibraries, LoadsFindsExportsAndReleases) {
  void* library = loadExternalLibrary("kernel32.dll");
  ASSERT_NE(library, nullptr);
  EXPECT_NE(externalFunction(library, "GetTickCount"), nullptr);
  EXPECT_EQ(externalFunction(library, "NoSuchExport"), nullptr);
  EXPECT_EQ(loadExternalLibrary("no-such-library-here.dll"), nullptr);
  releaseExternalLibraries();
}

TEST(WindowsFolders, FolderOfKeepsTheRoot) {
  EXPECT_EQ(folderOf("C:\\music.ini"), "C:\\");
  EXPECT_EQ(folderOf("C:\\a\\b/music.ini"), "C:\\a\\b");
  EXPECT_EQ(folderOf("music.ini"), ".");
}

// music.ini lies directly in the application-data folder, as
// SHGetSpecialFolderPathA(CSIDL_APPDATA) gives it; the program's other
// files keep to a folder of their own in it.
TEST(WindowsFolders, PlaylistLiesInTheApplicationDataFolder) {
  char ansi[MAX_PATH] = {};
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, ansi, CSIDL_APPDATA, FALSE));
  const std::string expected = utf8FromWide(strictWideFrom(ansi, CP_ACP).value_or(L""));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(playlistFolder(), expected);
  EXPECT_EQ(appDataFolder(), expected + "\\Ravelko");
}

TEST(WindowsFolders, RunDirectoryIsTheExecutablesFolder) {
  wchar_t name[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, name, MAX_PATH), 0u);
  const std::filesystem::path exe(name);
  EXPECT_EQ(runDirectoryPath(), utf8FromWide(exe.parent_path().wstring()));
  EXPECT_EQ(runDirectory(), textFromUtf8(runDirectoryPath()));
  enterRunDirectory();
  EXPECT_EQ(std::filesystem::current_path(), exe.parent_path());
}

}  // namespace
}  // namespace ravelko
