// music.ini on Windows: where it lies, and Chinese folders, names and paths
// going through the W functions whole, GBK on disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app_data.h"
#include "platform/file_io.h"
#include "playlist/playlist_file.h"
#include "tests/playlist/test_support.h"

namespace ravelko::testing {
namespace {

const std::string kHeader = gbk("[音乐]\r\n");

std::string bytesIn(const std::string& path) {
  const ByteSet bytes = readWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

TEST(WindowsPlaylist, LiesDirectlyInTheApplicationDataFolder) {
  const std::string folder = playlistFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(PlaylistFile::defaultPath(), folder + "/music.ini");
  EXPECT_NE(folder.back(), '\\');
}

// A Windows path names its file after the last '\' or '/' that begins a
// character: a GBK character whose second byte is '\' (0x5C) is no
// separator.
TEST(WindowsPlaylist, NameIsTheFileNameAfterEitherSeparator) {
  const struct {
    Text path, name;
  } cases[] = {
      {gbk("D:\\歌曲\\欢呼掌声.mp3"), gbk("欢呼掌声")},
      {gbk("D:/歌曲/欢呼.mp3"), gbk("欢呼")},
      {gbk("D:\\歌曲/混合\\笑声.wav"), gbk("笑声")},
      {"D:\\\x81\x5C.mp3", "\x81\x5C"},  // 0x815C: one character, its second byte '\'
      {"D:\\a\x95\x5C\\b.mp3", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown(PlaylistFile::nameFromPath(c.path)), shown(c.name));
}

TEST(WindowsPlaylist, ChineseFolderAndPathGoThroughWhole) {
  TempFolder base;
  // The folder is made by the first write.
  PlaylistFile playlist(base / "我的 播放列表" + "\\music.ini");
  const Text path = gbk("D:\\歌曲\\欢呼掌声.mp3");
  const Text name = PlaylistFile::nameFromPath(path);
  ASSERT_TRUE(playlist.add(name, path));
  EXPECT_EQ(shown(bytesIn(playlist.iniPath())), shown(kHeader + name + "=" + path + "\r\n"));
  EXPECT_EQ(playlist.loadNames(), std::vector<Text>{name});
  EXPECT_EQ(shown(playlist.pathOf(name)), shown(path));
  EXPECT_TRUE(PlaylistFile(playlist.iniPath()).remove(name));
  EXPECT_EQ(shown(bytesIn(playlist.iniPath())), shown(kHeader));
}

}  // namespace
}  // namespace ravelko::testing
