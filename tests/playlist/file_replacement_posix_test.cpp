// How music.ini is replaced under the POSIX file rules: a read-only folder,
// a symbolic link (dangling, relative, looping), another process holding the
// lock. Each refusal is said on stderr.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ordinary_user.h"
#include "platform/file_io.h"
#include "playlist/playlist_file.h"
#include "test_support.h"
#include "tests/playlist/lock_wait_check.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;
using testing::asOrdinaryUser;
using testing::gbk;
using testing::readFile;
using testing::stderrOf;
using testing::TempFolder;
using testing::writeFile;

// The section line every expected file starts with, as the bytes gbk gives, ending in CR LF.
const std::string kHeader = gbk("[音乐]\r\n");

TEST(FileReplacement, AWritablePlaylistInAReadOnlyFolderSaysWhyItIsNotUpdated) {
  TempFolder folder;
  const std::string box = folder / "box";
  fs::create_directory(box);
  const std::string ini = box + "/music.ini";
  writeFile(ini, kHeader);
  // Only the folder is made read-only (0555) while the file stays writable (0666). The refusal can
  // then come only from being unable to write in the folder, and the outer folder is opened to
  // 0755 so that an unprivileged user can reach box.
  ASSERT_EQ(chmod(ini.c_str(), 0666), 0);
  ASSERT_EQ(chmod(box.c_str(), 0555), 0);
  ASSERT_EQ(chmod((folder / "").c_str(), 0755), 0);
  const std::string said = stderrOf([&] {
    // Root would write into a 0555 folder anyway, hence the ordinary user. When asOrdinaryUser
    // forks, its child ends with _exit, which skips stdio flushing, so the fflush is what gets the
    // message onto the captured stderr.
    EXPECT_TRUE(asOrdinaryUser([&] {
      const bool added = PlaylistFile(ini).add("B", "/b.mp3");
      std::fflush(stderr);
      return !added;
    }));
  });
  EXPECT_EQ(readFile(ini), kHeader);
  EXPECT_NE(said.find("not updated: cannot write in its folder " + box), std::string::npos) << said;
  chmod(box.c_str(), 0755);
}

TEST(FileReplacement, ALinkIsFollowedToItsTargetEvenWhenThatIsMissing) {
  const struct {
    const char* link;    // what music.ini points to, as the user wrote it
    const char* target;  // the file that must hold the playlist, under the folder
  } cases[] = {
      {"kept/real.ini", "kept/real.ini"},  // relative and dangling
      {"hop.ini", "kept/real.ini"},        // through a second link
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    TempFolder folder;
    fs::create_directory(folder / "kept");
    // hop.ini exists in both cases, but only the second case routes music.ini through it, making
    // the chain music.ini, hop.ini, kept/real.ini.
    fs::create_symlink("kept/real.ini", folder / "hop.ini");
    fs::create_symlink(c.link, folder / "music.ini");
    PlaylistFile playlist(folder / "music.ini");
    // kept/real.ini does not exist yet, so the add must create the target itself and leave the
    // link in place.
    EXPECT_TRUE(playlist.add("A", "/a.mp3"));
    EXPECT_TRUE(fs::is_symlink(folder / "music.ini"));
    EXPECT_EQ(readFile(folder / c.target), kHeader + "A=/a.mp3\r\n");
    EXPECT_EQ(PlaylistFile(folder / "music.ini").pathOf("A"), "/a.mp3");  // as after a restart
    EXPECT_TRUE(playlist.remove("A"));
    EXPECT_EQ(readFile(folder / c.target), kHeader);
  }
}

TEST(FileReplacement, ALinkLoopOrAMissingFolderIsSaidAndChangesNothing) {
  TempFolder folder;
  // loop.ini points to itself, and music.ini points into a folder that does not exist, so neither
  // name resolves to a file that can be written.
  fs::create_symlink("loop.ini", folder / "loop.ini");
  fs::create_symlink("gone/real.ini", folder / "music.ini");
  for (const char* name : {"loop.ini", "music.ini"}) {
    SCOPED_TRACE(name);
    bool added = true;
    const std::string said =
        stderrOf([&] { added = PlaylistFile(folder / name).add("A", "/a.mp3"); });
    EXPECT_FALSE(added);
    EXPECT_NE(said.find("not updated"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(folder / name));
  }
  // A missing folder behind a link is not created, unlike a missing parent of a plain path, which
  // a write does make (WritesMakeTheMissingFolders).
  EXPECT_FALSE(fs::exists(folder / "gone"));
}

TEST(FileReplacement, AWriteWaitsBoundedlyForAnotherProcesssLock) {
  testing::expectAnotherProcesssLockKeepsAWriteOut([](const std::string& ini) {
    const pid_t child = fork();
    // The child's exit code carries add's answer back to the parent, and _exit ends the child
    // without running the test framework's exit handlers in it.
    if (child == 0) _exit(PlaylistFile(ini).add("B", "/b.mp3") ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  });
}

}  // namespace
}  // namespace ravelko
