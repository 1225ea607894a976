// PlaylistFile under the POSIX file rules and the XDG folders: what
// playlist_file_test.cpp checks on every system, plus a backslash as an
// ordinary byte of a name, the modes of what it makes, a FIFO, a symbolic
// link, and where the playlist lies.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/app_data.h"
#include "playlist/playlist_file.h"
#include "test_support.h"

namespace ravelko {
namespace {

using testing::gbk;
using testing::readFile;
using testing::shown;
using testing::TempFolder;
using testing::writeFile;

const std::string kHeader = gbk("[音乐]\r\n");

// On Windows the backslash ends a folder's name (windows_playlist_test.cpp).
TEST(NameFromPath, TakesABackslashAsAnOrdinaryByte) {
  EXPECT_EQ(shown(PlaylistFile::nameFromPath("/music/a\\b.mp3")), shown("a\\b"));
}

TEST(PlaylistFileFolders, TheFoldersAWriteMakesAreTheUsersOwn) {
  TempFolder folder;
  PlaylistFile(folder / "a/b/music.ini").add("A", "/a.mp3");
  struct stat st {};
  ASSERT_EQ(stat((folder / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(PlaylistFileFolders, AFileThatCannotBeReadIsNeverReplaced) {
  TempFolder folder;
  std::string path = folder / "music.ini";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  PlaylistFile playlist(path);
  playlist.add("A", "/a.mp3");
  playlist.remove("A");
  EXPECT_TRUE(playlist.loadNames().empty());
  EXPECT_EQ(playlist.pathOf("A"), "");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(PlaylistFileFolders, AWriteKeepsASymbolicLinkAndTheFileMode) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "kept");
  writeFile(folder / "kept/real.ini", kHeader);
  ASSERT_EQ(chmod((folder / "kept/real.ini").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder / "kept/real.ini", folder / "music.ini");

  PlaylistFile playlist(folder / "music.ini");
  playlist.add("A", "/a.mp3");
  playlist.remove("B");

  EXPECT_TRUE(std::filesystem::is_symlink(folder / "music.ini"));
  EXPECT_EQ(readFile(folder / "kept/real.ini"), kHeader + "A=/a.mp3\r\n");
  struct stat st {};
  ASSERT_EQ(stat((folder / "kept/real.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Sets an environment variable for one scope, or unsets it for nullptr.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(PlaylistFileDefaultPath, FollowsTheXdgConfigHome) {
  const struct {
    const char* configHome;
    const char* home;
    std::string path;
  } cases[] = {
      {"/x/cfg", "/h", "/x/cfg/ravelko/music.ini"},
      {nullptr, "/h", "/h/.config/ravelko/music.ini"},
      {"", "/h", "/h/.config/ravelko/music.ini"},
      {"relative/cfg", "/h", "/h/.config/ravelko/music.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.configHome ? c.configHome : "(unset)") +
                 " HOME=" + c.home);
    ScopedEnv config("XDG_CONFIG_HOME", c.configHome);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(PlaylistFile::defaultPath(), c.path);
  }
}

TEST(PlaylistFileDefaultPath, NeverARelativeFolder) {
  const std::optional<std::string> none;
  const struct {
    const char* configHome;
    const char* home;
    std::optional<std::string> passwordHome;
    std::string folder;
  } cases[] = {
      {"/x/cfg", nullptr, none, "/x/cfg/ravelko"},
      {nullptr, "/h", "/pw", "/h/.config/ravelko"},
      {nullptr, nullptr, "/pw", "/pw/.config/ravelko"},
      {nullptr, "", "/pw", "/pw/.config/ravelko"},
      {"cfg", "h", "/pw", "/pw/.config/ravelko"},
      // No home anywhere: no folder, rather than the current one (the
      // program's own).
      {nullptr, nullptr, none, ""},
      {"cfg", ".", std::string(""), ""},
      {nullptr, nullptr, std::string("pw"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("XDG_CONFIG_HOME=") + (c.configHome ? c.configHome : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)") + " passwd " +
                 c.passwordHome.value_or("(none)"));
    EXPECT_EQ(appDataFolderFrom(c.configHome, c.home, c.passwordHome), c.folder);
    // The data home follows the same rule with its own default.
    std::string dataFolder = c.folder;
    if (const std::size_t at = dataFolder.find("/.config/"); at != std::string::npos) {
      dataFolder.replace(at, 9, "/.local/share/");
    }
    EXPECT_EQ(appDataHomeFolderFrom(c.configHome, c.home, c.passwordHome), dataFolder);
  }
}

}  // namespace
}  // namespace ravelko
