// The folder of the host's copies on Linux: sources that are FIFOs or
// devices, permissions, a file size limit and a full disk, which need POSIX
// calls and child processes. The cases of every platform are in
// sound_library_test.cpp.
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

}  // namespace
}  // namespace ravelko
