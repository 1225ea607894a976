// The folder of the host's copies: a copy per content, nothing half-made
// left behind, refusals that name their cause, and a clean-up that removes
// only unused copies the library made.
#include "board/sound_library.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/playlist/ordinary_user.h"
#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;
using testing::asOrdinaryUser;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(SoundLibrary, ACopyHoldsTheSourcesBytesAndOutlivesIt) {
  TempFolder folder;
  const std::string source = folder / "My Jingle.WAV";
  const std::string bytes = std::string("RIFF\0\0\0\0WAVE", 12) + std::string(100000, '\x7F');
  writeFile(source, bytes);
  const SoundLibrary library(folder / "data/ravelko/sounds");
  const ImportResult result = library.importCopy(source);
  ASSERT_TRUE(result.ok()) << static_cast<int>(result.error) << " errno " << result.errorNumber;
  EXPECT_EQ(fs::path(result.copyPath).parent_path(), folder / "data/ravelko/sounds");
  EXPECT_EQ(fs::path(result.copyPath).extension(), ".wav");
  fs::remove(source);
  EXPECT_EQ(readFile(result.copyPath), bytes);
  EXPECT_EQ(namesIn(library.folder()).size(), 1u);
}

TEST(SoundLibrary, TheSameContentImportedTwiceIsOneCopy) {
  TempFolder folder;
  writeFile(folder / "a.mp3", "same bytes");
  writeFile(folder / "b.mp3", "same bytes");
  writeFile(folder / "c.mp3", "other bytes");
  const SoundLibrary library(folder / "sounds");
  const ImportResult a = library.importCopy(folder / "a.mp3");
  const ImportResult b = library.importCopy(folder / "b.mp3");
  const ImportResult c = library.importCopy(folder / "c.mp3");
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a.copyPath, b.copyPath);
  EXPECT_NE(a.copyPath, c.copyPath);
  EXPECT_EQ(library.importCopy(a.copyPath).copyPath, a.copyPath);  // a copy picked again
  EXPECT_EQ(namesIn(library.folder()).size(), 2u);
}

TEST(SoundLibrary, SourcesThatAreNoFileAreRefusedWithoutWaiting) {
  TempFolder folder;
  const std::string fifo = folder / "pipe.wav";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // nobody writes: a blocking open would wait for ever
  fs::create_directory(folder / "dir.wav");
  const SoundLibrary library(folder / "sounds");
  for (const std::string& source : {fifo, folder / "dir.wav", std::string("/dev/zero")}) {
    EXPECT_EQ(library.importCopy(source).error, ImportError::notAFile) << source;
  }
  const ImportResult missing = library.importCopy(folder / "missing.wav");
  EXPECT_EQ(missing.error, ImportError::unreadable);
  EXPECT_EQ(missing.errorNumber, ENOENT);
  EXPECT_TRUE(namesIn(library.folder()).empty());
}

TEST(SoundLibrary, AnUnreadableSourceIsSaidSo) {
  TempFolder folder;
  const std::string source = folder / "secret.wav";
  writeFile(source, "bytes");
  ASSERT_EQ(chmod(source.c_str(), 0), 0);
  const SoundLibrary library(folder / "sounds");
  ASSERT_EQ(chmod((folder / "").c_str(), 0755), 0);
  EXPECT_TRUE(asOrdinaryUser([&] {
    const ImportResult result = library.importCopy(source);
    return result.error == ImportError::unreadable && result.errorNumber == EACCES;
  }));
}

TEST(SoundLibrary, ASourceOverTheLimitIsRefused) {
  TempFolder folder;
  writeFile(folder / "big.wav", std::string(1001, 'x'));
  const SoundLibrary library(folder / "sounds", 1000);
  EXPECT_EQ(library.importCopy(folder / "big.wav").error, ImportError::tooLarge);
  EXPECT_TRUE(namesIn(library.folder()).empty());
}

TEST(SoundLibrary, AReadOnlyDataFolderIsSaidAndLeftAsItWas) {
  TempFolder folder;
  writeFile(folder / "a.wav", "bytes");
  fs::create_directories(folder / "sounds");
  ASSERT_EQ(chmod((folder / "sounds").c_str(), 0555), 0);
  fs::create_directory(folder / "locked");
  ASSERT_EQ(chmod((folder / "locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod((folder / "").c_str(), 0755), 0);
  ASSERT_EQ(chmod((folder / "a.wav").c_str(), 0644), 0);
  EXPECT_TRUE(asOrdinaryUser([&] {
    const ImportResult inReadOnly = SoundLibrary(folder / "sounds").importCopy(folder / "a.wav");
    const ImportResult underReadOnly =
        SoundLibrary(folder / "locked/sounds").importCopy(folder / "a.wav");
    return inReadOnly.error == ImportError::readOnlyFolder && inReadOnly.errorNumber == EACCES &&
           underReadOnly.error == ImportError::readOnlyFolder;
  }));
  EXPECT_TRUE(namesIn(folder / "sounds").empty());
  EXPECT_EQ(SoundLibrary("").importCopy(folder / "a.wav").error, ImportError::readOnlyFolder);
}

// A full disk, as the write sees it: the file size limit stops the copy part
// way, the way a full disk does.
TEST(SoundLibrary, ACopyThatFailsPartWayLeavesNoTemporaryFile) {
  TempFolder folder;
  writeFile(folder / "a.wav", std::string(300000, 'x'));
  const SoundLibrary library(folder / "sounds");
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
    const rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const ImportResult result = library.importCopy(folder / "a.wav");
    _exit(result.error == ImportError::noSpace && result.errorNumber == EFBIG ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(namesIn(library.folder()).empty()) << *namesIn(library.folder()).begin();
}

// Makes this process (a test's child) see a small empty file system at
// folder, of its own: as root, in a mount namespace of its own; otherwise in
// a user namespace too, where the process is root of that namespace. False
// when the system allows neither.
bool mountSmallDisk(const std::string& folder) {
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  if (uid != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
}

TEST(SoundLibrary, AFullDiskIsSaidAndLeavesNoHalfCopy) {
  TempFolder folder;
  writeFile(folder / "a.wav", std::string(300000, 'x'));
  fs::create_directory(folder / "disk");
  const pid_t child = fork();
  if (child == 0) {
    if (!mountSmallDisk(folder / "disk")) _exit(77);
    const SoundLibrary library(folder / "disk/sounds");
    const ImportResult result = library.importCopy(folder / "a.wav");
    const bool nothingLeft = namesIn(library.folder()).empty();
    _exit(result.error == ImportError::noSpace && result.errorNumber == ENOSPC && nothingLeft ? 0
                                                                                              : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SoundLibrary, RemoveUnusedRemovesOnlyUnusedCopiesItMade) {
  TempFolder folder;
  const SoundLibrary library(folder / "sounds");
  writeFile(folder / "a.wav", "a");
  writeFile(folder / "b.flac", "b");
  writeFile(folder / "c.ogg", "c");
  const std::string a = library.importCopy(folder / "a.wav").copyPath;
  const std::string b = library.importCopy(folder / "b.flac").copyPath;
  const std::string c = library.importCopy(folder / "c.ogg").copyPath;
  // The host's own files in the folder, and a killed import's leftover.
  writeFile(folder / "sounds/notes.txt", "mine");
  writeFile(folder / "sounds/0123456789ABCDEF.wav", "not a name the library makes");
  writeFile(folder / "sounds/.import-AbC123", "half");
  fs::create_directory(folder / "sounds/0123456789abcdef");
  fs::create_symlink(folder / "a.wav", folder / "sounds/fedcba9876543210.wav");

  // Just made: spared, whatever board.ini says yet.
  EXPECT_EQ(library.removeUnused({}), 0);
  // b named through another spelling of its path is still b.
  const std::string bElsewhere = folder / "sounds/../sounds/" + fs::path(b).filename().string();
  EXPECT_EQ(library.removeUnused({bElsewhere, c}, std::chrono::seconds(0)), 2);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(c));
  EXPECT_EQ(
      namesIn(library.folder()),
      (std::set<std::string>{fs::path(b).filename(), fs::path(c).filename(), "notes.txt",
                             "0123456789ABCDEF.wav", "0123456789abcdef", "fedcba9876543210.wav"}));
  EXPECT_TRUE(fs::exists(folder / "a.wav"));  // the link's target is no copy
}

TEST(SoundLibrary, AnImportWhoseBoardWriteFailedIsDiscardedAtOnce) {
  TempFolder folder;
  const SoundLibrary library(folder / "sounds");
  writeFile(folder / "a.wav", "a");
  writeFile(folder / "b.wav", "b");
  const std::string a = library.importCopy(folder / "a.wav").copyPath;
  const std::string b = library.importCopy(folder / "b.wav").copyPath;
  EXPECT_FALSE(library.discardCopy(a, {a}));                // a cell uses it after all
  EXPECT_FALSE(library.discardCopy(folder / "a.wav", {}));  // not the library's
  EXPECT_TRUE(library.discardCopy(a, {}));
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  EXPECT_TRUE(fs::exists(folder / "a.wav"));
}

TEST(SoundLibrary, ACellsSoundIsPresentOnlyAsAFile) {
  TempFolder folder;
  writeFile(folder / "a.wav", "a");
  EXPECT_TRUE(soundIsPresent(folder / "a.wav"));
  EXPECT_FALSE(soundIsPresent(folder / "gone.wav"));
  EXPECT_FALSE(soundIsPresent(folder / ""));
  const BoardCustomisation board = {
      {{1, 1}, {.sound = "/x.wav"}}, {{2, 2}, {.caption = "c"}}, {{3, 3}, {.sound = "/y.wav"}}};
  EXPECT_EQ(soundsInUse(board), (std::vector<std::string>{"/x.wav", "/y.wav"}));
}

}  // namespace
}  // namespace ravelko
