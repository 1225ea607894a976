// How music.ini is replaced when the user made it read-only, and what an
// update tells of the versions it found and left: the same on every system.
// (file_replacement_posix_test.cpp and file_replacement_win32_test.cpp hold
// what each system's file rules add.) Each refusal is said on stderr.
#include <gtest/gtest.h>

#include <string>

#include "platform/file_io.h"
#include "playlist/playlist_file.h"
#include "tests/playlist/read_only_file.h"
#include "tests/playlist/refused_writes.h"
#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

using testing::gbk;
using testing::isStillReadOnly;
using testing::makeReadOnly;
using testing::readFile;
using testing::saidByRefusedWrites;
using testing::TempFolder;
using testing::writeFile;

const std::string kHeader = gbk("[音乐]\r\n");

TEST(FileReplacement, AReadOnlyPlaylistIsLeftAsItIsAndSaysSo) {
  TempFolder folder;
  const std::string ini = folder / "music.ini";
  writeFile(ini, kHeader + "A=/a.mp3\r\n");
  ASSERT_TRUE(makeReadOnly(ini));
  const std::string said = saidByRefusedWrites(ini);
  EXPECT_EQ(readFile(ini), kHeader + "A=/a.mp3\r\n");
  EXPECT_NE(said.find(ini + " is read-only; left as it is"), std::string::npos) << said;
  EXPECT_TRUE(isStillReadOnly(ini));
}

TEST(FileReplacement, UpdateTellsTheVersionsItFoundAndLeft) {
  TempFolder folder;
  const std::string ini = folder / "music.ini";
  UpdateStamps first;
  ASSERT_TRUE(PlaylistFile(ini).add("A", "/a.mp3", &first));
  EXPECT_FALSE(first.before.exists);
  EXPECT_TRUE(first.after.exists);
  EXPECT_EQ(first.after, stampOf(ini));
  UpdateStamps again;
  ASSERT_TRUE(PlaylistFile(ini).add("A", "/a.mp3", &again));  // nothing to change
  EXPECT_EQ(again.before, first.after);
  EXPECT_EQ(again.after, first.after);
  ASSERT_TRUE(PlaylistFile(ini).remove("A", &again));
  EXPECT_EQ(again.before, first.after);
  EXPECT_NE(again.after, first.after);
  EXPECT_EQ(again.after, stampOf(ini));
}

}  // namespace
}  // namespace ravelko
