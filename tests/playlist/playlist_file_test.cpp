// PlaylistFile against real files in a temporary folder, byte for byte.
#include "playlist/playlist_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "test_support.h"

namespace ravelko {
namespace {

using namespace std::string_literals;
using testing::gbk;
using testing::readFile;
using testing::shown;
using testing::TempFolder;
using testing::writeFile;

// A file with the given bytes, or none at all.
using FileBytes = std::optional<std::string>;

// Gives a missing file its own text, so a failure message tells it apart from an empty file.
std::string shownFile(const FileBytes& bytes) { return bytes ? shown(*bytes) : "(no file)"; }

std::vector<std::string> shownNames(const std::vector<Text>& names) {
  std::vector<std::string> out;
  for (const Text& name : names) out.push_back(shown(name));
  return out;
}

// Each test gets one temporary folder, and withFile resets music.ini in it, so every case in a
// loop starts from exactly its own bytes.
class PlaylistFileTest : public ::testing::Test {
 protected:
  // A fresh playlist file holding initial (or missing).
  PlaylistFile withFile(const FileBytes& initial) {
    std::string path = folder_ / "music.ini";
    // Removing first means a nullopt case really has no file, rather than whatever the previous
    // case left behind.
    std::filesystem::remove(path);
    if (initial) writeFile(path, *initial);
    return PlaylistFile(path);
  }
  FileBytes fileNow() { return readFile(folder_ / "music.ini"); }
  FileStamp stampNow() { return stampOf(folder_ / "music.ini"); }

  TempFolder folder_;
};

const std::string kHeader = gbk("[音乐]\r\n");

TEST(NameFromPath, TakesTheFileNameWithoutItsExtension) {
  // The name is the last path component with the part from its last dot cut off, unless that dot
  // opens the component. So 'Live.Set.mp3' gives 'Live.Set', '.mp3' stays whole, 'a.' gives 'a',
  // and a path ending in '/' gives an empty name.
  const struct {
    Text path, name;
  } cases[] = {
      {"/music/Song.mp3", "Song"},
      {"/music/Live.Set.mp3", "Live.Set"},
      // Without an extension the whole file name is the name, so that every
      // file the dialog offers gets one that finds it again.
      {"/home/u/Old.Files/Track", "Track"},
      {"/a.b/c.d/e", "e"},
      {"/music/Track", "Track"},
      {"/music/.mp3", ".mp3"},
      {"/music/a.", "a"},
      {"Song.mp3", "Song"},
      {".mp3", ".mp3"},
      {"", ""},
      {"/music/", ""},
      // An '=' would end the name in its line: the full-width one stands in.
      {"/music/a=b.mp3", gbk("a＝b")},
      {"/m=x/==.mp3", gbk("＝＝")},
      {"/music/[01] Dog.mp3", "[01] Dog"},
      {"/music/ Song .mp3", " Song "},
      {gbk("/音乐/Café del Mar.mp3"), gbk("Café del Mar")},
      {gbk("/音乐/歌曲.MP3"), gbk("歌曲")},
      {gbk("/音乐/한🎵.mp3"), gbk("한🎵")},
      // 嘰 is 0x87 0x5C: its second byte is a backslash, an ordinary byte here.
      {gbk("/music/嘰.mp3"), gbk("嘰")},
      // A stray lead byte takes the '/' after it into one character.
      {"/m/\x87/x.mp3", "\x87/x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("path " + shown(c.path));
    EXPECT_EQ(shown(PlaylistFile::nameFromPath(c.path)), shown(c.name));
  }
}

TEST_F(PlaylistFileTest, LoadNamesListsFirstPiecesOfLinesThatSplitAtEquals) {
  const struct {
    FileBytes file;
    // exactPairNames is what loadNames(true) must return: only lines holding exactly one '=' count
    // there, so 'A=/m/x=y/A.mp3' drops out of that list but stays in names.
    std::vector<Text> names, exactPairNames;
  } cases[] = {
      {std::nullopt, {}, {}},
      {"", {}, {}},
      {kHeader, {}, {}},
      {kHeader + "A=/m/A.mp3\r\nB=/m/B.mp3\r\n", {"A", "B"}, {"A", "B"}},
      {kHeader + "A=\r\nB=/m/B.mp3\r\n", {"B"}, {"B"}},
      {kHeader + "A=/m/x=y/A.mp3\r\nB=/m/B.mp3\r\n", {"A", "B"}, {"B"}},
      {kHeader + "=/m/A.mp3\r\n", {""}, {""}},
      {gbk("[其他]\r\nX=1\r\n;comment\r\n;c=2\r\n"), {"X", ";c"}, {"X", ";c"}},
      {kHeader + "A=1\nB=2\r\nC=3\r\n", {"A", "C"}, {"C"}},
      {kHeader + "A=1\r\n\0B=2\r\n"s, {"A"}, {"A"}},
      {kHeader + "A=1\r\nB=2", {"A", "B"}, {"A", "B"}},
      {kHeader + "A=1\r\nA=1\r\n", {"A", "A"}, {"A", "A"}},
      {kHeader + gbk("歌=/音乐/歌.mp3\r\n"), {gbk("歌")}, {gbk("歌")}},
  };
  // The cases show several rules. Lines end only at CR LF, so 'A=1\nB=2' is one line named A with
  // two '='. Reading stops at a NUL byte, a line with an empty path is dropped, and neither other
  // sections nor ';' lines are skipped.
  for (const auto& c : cases) {
    SCOPED_TRACE("file " + shownFile(c.file));
    PlaylistFile playlist = withFile(c.file);
    EXPECT_EQ(shownNames(playlist.loadNames()), shownNames(c.names));
    EXPECT_EQ(shownNames(playlist.loadNames(true)), shownNames(c.exactPairNames));
  }
}

TEST_F(PlaylistFileTest, AddWritesOneLinePerNameWhateverItsCase) {
  // A line with the same name is rewritten where it stands. A new line goes right after the last
  // entry of the header's section, before blank lines and later sections. A missing header is
  // appended together with the line, and a last line lacking CR LF gets one before the new line
  // follows.
  const struct {
    FileBytes file;
    Text name, path;
    FileBytes expected;
  } cases[] = {
      {std::nullopt, "Song", "/m/Song.mp3", kHeader + "Song=/m/Song.mp3\r\n"},
      {"", "Song", "/m/Song.mp3", kHeader + "Song=/m/Song.mp3\r\n"},
      {kHeader, "Song", "/m/Song.mp3", kHeader + "Song=/m/Song.mp3\r\n"},
      {kHeader + "A=/a.mp3\r\n", "Song", "/s.mp3", kHeader + "A=/a.mp3\r\nSong=/s.mp3\r\n"},
      {kHeader + "A=/a.mp3", "Song", "/s.mp3", kHeader + "A=/a.mp3\r\nSong=/s.mp3\r\n"},
      {kHeader + "song=/old.mp3\r\nB=/b.mp3\r\n", "song", "/new.mp3",
       kHeader + "song=/new.mp3\r\nB=/b.mp3\r\n"},
      // Names are file names: letter case and blanks tell them apart.
      {kHeader + "song=/old.mp3\r\nB=/b.mp3\r\n", "SONG", "/new.mp3",
       kHeader + "song=/old.mp3\r\nB=/b.mp3\r\nSONG=/new.mp3\r\n"},
      {kHeader + "Song=/a.mp3\r\n", " Song", "/b.mp3", kHeader + "Song=/a.mp3\r\n Song=/b.mp3\r\n"},
      // A name that begins with '[' is an entry, not a section.
      {kHeader + "[01] Dog=/d.mp3\r\n", "B", "/b.mp3", kHeader + "[01] Dog=/d.mp3\r\nB=/b.mp3\r\n"},
      {kHeader + "[01] Dog=/d.mp3\r\nB=/b.mp3\r\n", "[01] Dog", "/e.mp3",
       kHeader + "[01] Dog=/e.mp3\r\nB=/b.mp3\r\n"},
      {kHeader + "A=/a.mp3\r\n\r\n" + gbk("[其他]\r\n;x\r\n"), "B", "/b.mp3",
       kHeader + "A=/a.mp3\r\nB=/b.mp3\r\n\r\n" + gbk("[其他]\r\n;x\r\n")},
      {gbk("[其他]\r\nA=1\r\n"), "A", "/a.mp3",
       gbk("[其他]\r\nA=1\r\n") + kHeader + "A=/a.mp3\r\n"},
      {kHeader, "A", "/m/x=y/A.mp3", kHeader + "A=/m/x=y/A.mp3\r\n"},
      {kHeader, gbk("歌"), gbk("/音乐/歌.mp3"), kHeader + gbk("歌=/音乐/歌.mp3\r\n")},
      {kHeader + "A=1\r\n\0tail"s, "B", "2", kHeader + "A=1\r\nB=2\r\n\0tail"s},
      {kHeader, " \t", "/m/ \t.mp3", kHeader + " \t=/m/ \t.mp3\r\n"},
      // What cannot be read back as the same entry is not stored at all.
      {std::nullopt, "", "/m/.mp3", std::nullopt},
      {kHeader, "a=b", "/m/a=b.mp3", kHeader},
      {kHeader, "a\r\nb", "/m/a\r\nb.mp3", kHeader},
      {kHeader, "a", "/m/a\r\nb", kHeader},
      {kHeader, "x\xE9", "/m/x\xE9", kHeader},
      {kHeader, "a", "/m/a.mp3\xE9", kHeader},
      {kHeader, "a", std::string(10240, 'p'), kHeader},
      {kHeader, "a\0b"s, "/m/a", kHeader},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("file " + shownFile(c.file) + " add " + shown(c.name) + "=" + shown(c.path));
    // add's answer is held to canStore for the same pair, so the two cannot drift apart. For the
    // pairs at the end of the table, the expected bytes show the file left as it was, or never
    // created.
    const bool stored = withFile(c.file).add(c.name, c.path);
    EXPECT_EQ(shownFile(fileNow()), shownFile(c.expected));
    EXPECT_EQ(stored, PlaylistFile::canStore(c.name, c.path));
  }
}

TEST_F(PlaylistFileTest, PathOfFindsExactlyTheName) {
  // longPath is longer than what pathOf gives back, so the expected answer is its first 10239
  // bytes, while fitting has exactly that length and comes back whole.
  const std::string longPath(10300, 'a');
  const std::string fitting(10239, 'b');
  // Lookup is exact byte for byte: letter case, leading blanks and control bytes all count. A
  // blank before '=' makes another name, so 'Song ' is not 'Song'. The first of duplicate lines
  // wins, only the header's section is searched, the path is everything after the first '=', and
  // nothing after a NUL byte is found.
  const struct {
    FileBytes file;
    Text name, path;
  } cases[] = {
      {std::nullopt, "Song", ""},
      {kHeader + "Song=/s.mp3\r\n", "Song", "/s.mp3"},
      {kHeader + "Song=/s.mp3\r\n", "sONG", ""},
      {kHeader + "SONG=/s.mp3\r\n", " \t\x01SONG", ""},
      {kHeader + " \tSONG=/s.mp3\r\n", " \tSONG", "/s.mp3"},
      {kHeader + "Song =/s.mp3\r\nSong=/t.mp3\r\n", "Song", "/t.mp3"},
      {kHeader + "Song=/s.mp3\r\n", "Other", ""},
      {kHeader + "Song=/s.mp3\r\n", "", ""},
      {kHeader + "=/s.mp3\r\n", " \x1F", ""},
      {kHeader + "[01] Dog=/d.mp3\r\nB=/b.mp3\r\n", "[01] Dog", "/d.mp3"},
      {kHeader + "[01] Dog=/d.mp3\r\nB=/b.mp3\r\n", "B", "/b.mp3"},
      {kHeader + gbk("a＝b=/m/a=b.mp3\r\n"), gbk("a＝b"), "/m/a=b.mp3"},
      {kHeader + "A=/m/x=y/A.mp3\r\n", "A", "/m/x=y/A.mp3"},
      {kHeader + "A=/a.mp3\r\nA=/b.mp3\r\n", "A", "/a.mp3"},
      {kHeader + "A=/a.mp3\r\nA=/b.mp3\r\n", "a", ""},
      {gbk("[其他]\r\nA=/a.mp3\r\n"), "A", ""},
      {kHeader + "A=/a.mp3\r\n\0B=/b.mp3\r\n"s, "B", ""},
      {kHeader + gbk("歌=/音乐/歌.mp3\r\n"), gbk("歌"), gbk("/音乐/歌.mp3")},
      {kHeader + "A=" + longPath + "\r\n", "A", longPath.substr(0, 10239)},
      {kHeader + "A=" + fitting + "\r\n", "A", fitting},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("file " + shownFile(c.file).substr(0, 200) + " name " + shown(c.name));
    EXPECT_EQ(shown(withFile(c.file).pathOf(c.name)), shown(c.path));
  }
}

TEST_F(PlaylistFileTest, RemoveDeletesEveryExactLineAndRewritesTheFile) {
  // Every line reading exactly name, '=', any path, CR LF is deleted, in every section, so the
  // copy under the other section goes too. A last line without CR LF stays, and nothing after a
  // NUL byte is touched.
  const struct {
    FileBytes file;
    Text name;
    FileBytes expected;
  } cases[] = {
      {kHeader + "A=/a.mp3\r\nB=/b.mp3\r\n", "A", kHeader + "B=/b.mp3\r\n"},
      {kHeader + "A=/a.mp3\r\nA=/a.mp3\r\n", "A", kHeader},
      {kHeader + "A=/m/x=y/A.mp3\r\n", "A", kHeader},
      {gbk("[其他]\r\nA=/a.mp3\r\n") + kHeader + "A=/a.mp3\r\n", "A", gbk("[其他]\r\n") + kHeader},
      // Another name, by letter case or blanks: kept.
      {kHeader + "song=/s.mp3\r\n", "Song", kHeader + "song=/s.mp3\r\n"},
      {kHeader + " A=/a.mp3\r\nA=/b.mp3\r\n", "A", kHeader + " A=/a.mp3\r\n"},
      {kHeader + "[01] Dog=/d.mp3\r\n[MV] glass=/g.mp3\r\n", "[MV] glass",
       kHeader + "[01] Dog=/d.mp3\r\n"},
      {kHeader + "A=/a.mp3", "A", kHeader + "A=/a.mp3"},
      // The same bytes at the end of a longer line are that line's: cutting
      // them would join "B=/b.mp3" to the "x" left behind.
      {kHeader + "A=/a.mp3\r\nxA=/a.mp3\r\nB=/b.mp3\r\n", "A",
       kHeader + "xA=/a.mp3\r\nB=/b.mp3\r\n"},
      {kHeader + "A=/a.mp3\r\n", "B", kHeader + "A=/a.mp3\r\n"},
      // No stored path: the line to delete is "A=" CR LF.
      {kHeader + "A=\r\nB=/b.mp3\r\n", "A", kHeader + "B=/b.mp3\r\n"},
      {kHeader + "A=/a.mp3\r\n\0A=/a.mp3\r\n"s, "A", kHeader + "\0A=/a.mp3\r\n"s},
      {kHeader + gbk("歌=/音乐/歌.mp3\r\nB=/b.mp3\r\n"), gbk("歌"), kHeader + "B=/b.mp3\r\n"},
      {std::nullopt, "A", ""},
  };
  // The last case expects an empty file where there was none: a remove on a missing file still
  // writes one.
  for (const auto& c : cases) {
    SCOPED_TRACE("file " + shownFile(c.file) + " remove " + shown(c.name));
    withFile(c.file).remove(c.name);
    EXPECT_EQ(shownFile(fileNow()), shownFile(c.expected));
  }
}

TEST_F(PlaylistFileTest, RemoveWithAnEmptyNameLeavesTheFileUntouched) {
  // With no file, removing the empty name must not create one, unlike removing 'A' from a missing
  // file, which leaves an empty file.
  withFile(std::nullopt).remove("");
  EXPECT_EQ(fileNow(), std::nullopt);

  const std::string bytes = kHeader + "=/a.mp3\r\n";
  PlaylistFile playlist = withFile(bytes);
  // The stamp must not change: an empty name must not cause even a rewrite of identical bytes,
  // though the file does hold a line whose name is empty.
  const FileStamp before = stampNow();
  playlist.remove("");
  EXPECT_EQ(fileNow(), bytes);
  EXPECT_EQ(stampNow(), before) << "the file was rewritten";
}

TEST_F(PlaylistFileTest, EntriesRoundTripAndSurviveANewInstance) {
  const Text korean = gbk("/음악/한🎵.mp3");
  // Every step uses a fresh PlaylistFile on the same path, so the names and the path can only come
  // from the bytes on disk.
  PlaylistFile(folder_ / "music.ini").add(PlaylistFile::nameFromPath(korean), korean);
  PlaylistFile(folder_ / "music.ini").add("B", "/b.mp3");
  PlaylistFile later(folder_ / "music.ini");
  EXPECT_EQ(later.loadNames(true), (std::vector<Text>{gbk("한🎵"), "B"}));
  EXPECT_EQ(later.pathOf(gbk("한🎵")), korean);
  later.remove(gbk("한🎵"));
  EXPECT_EQ(later.loadNames(true), std::vector<Text>{"B"});
}

TEST(PlaylistFileFolders, WritesMakeTheMissingFolders) {
  TempFolder folder;
  PlaylistFile(folder / "a/b/music.ini").add("A", "/a.mp3");
  EXPECT_EQ(readFile(folder / "a/b/music.ini"), kHeader + "A=/a.mp3\r\n");
  // A remove on a path whose folders are missing also makes them, leaving an empty file.
  PlaylistFile(folder / "c/music.ini").remove("A");
  EXPECT_EQ(readFile(folder / "c/music.ini"), "");
}

TEST(PlaylistFileFolders, AFailedWriteChangesNothing) {
  TempFolder folder;
  // A regular file stands where a folder is needed: both writes must fail, the blocking file keeps
  // its bytes, and reads see no entries instead of failing.
  writeFile(folder / "plain", "not a folder");
  PlaylistFile blocked(folder / "plain/music.ini");
  EXPECT_FALSE(blocked.add("A", "/a.mp3"));
  EXPECT_FALSE(blocked.remove("A"));
  EXPECT_EQ(readFile(folder / "plain"), "not a folder");
  EXPECT_TRUE(blocked.loadNames().empty());
}

TEST(PlaylistFileDefaultPath, WithoutAFolderNothingIsWrittenAnywhere) {
  TempFolder folder;
  const auto before = std::filesystem::current_path();
  // The empty path must not fall back to the current folder; working inside an empty temporary
  // folder makes any stray file show up in the is_empty check below.
  std::filesystem::current_path(folder / "");
  PlaylistFile nowhere("");
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(nowhere.add("A", "/a.mp3"));
  EXPECT_FALSE(nowhere.remove("A"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(nowhere.loadNames().empty());
  EXPECT_EQ(nowhere.pathOf("A"), "");
  EXPECT_TRUE(std::filesystem::is_empty(folder / ""));
  EXPECT_NE(said.find("no home folder"), std::string::npos) << said;
  // Restores the process's working folder, which all the tests share.
  std::filesystem::current_path(before);
}

}  // namespace
}  // namespace ravelko
