// The profile rules that music.ini relies on, on in-memory text.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace ravelko {
namespace {

using namespace std::string_literals;
using testing::gbk;
using testing::shown;

struct WriteCase {
  std::string file, section, key, value, expected;
};

TEST(WithProfileString, ReplacesOrAppendsAndKeepsEveryOtherByte) {
  const WriteCase cases[] = {
      {"", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"[S]\r\n", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"[S]", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"[T]\r\nx=1", "S", "k", "v", "[T]\r\nx=1\r\n[S]\r\nk=v\r\n"},
      {"k=1\r\n", "S", "k", "v", "k=1\r\n[S]\r\nk=v\r\n"},
      {"[S]\r\na=1", "S", "k", "v", "[S]\r\na=1\r\nk=v\r\n"},
      {"[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n", "S", "k", "v",
       "[S]\r\na=1\r\nk=v\r\n\r\n[T]\r\nb=2\r\n"},
      {"[S]\r\n;note\r\n", "S", "k", "v", "[S]\r\n;note\r\nk=v\r\n"},
      // Same key, any letter case: the line is rewritten as given, in place.
      {"[S]\r\nA=1\r\nK=old\r\nz=2\r\n", "S", "k", "v", "[S]\r\nA=1\r\nk=v\r\nz=2\r\n"},
      {"[s]\r\nk=1\r\n", "S", "k", "v", "[s]\r\nk=v\r\n"},
      {"[S]\r\n  k \t=1\r\n", "S", "k", "v", "[S]\r\nk=v\r\n"},
      {"[ S ]\r\nk=1\r\n", "S", " k", "v", "[ S ]\r\n k=v\r\n"},
      {"[S]\r\nk=1", "S", "k", "v", "[S]\r\nk=v"},
      {"[T]\r\nk=t\r\n[S]\r\nk=s\r\n", "S", "k", "v", "[T]\r\nk=t\r\n[S]\r\nk=v\r\n"},
      {"[S]\r\nk=1\r\nk=2\r\n", "S", "K", "v", "[S]\r\nK=v\r\nk=2\r\n"},
      // Only the first section of a name counts.
      {"[S]\r\na=1\r\n[T]\r\n[S]\r\nk=2\r\n", "S", "k", "v",
       "[S]\r\na=1\r\nk=v\r\n[T]\r\n[S]\r\nk=2\r\n"},
      // A lone LF does not end a line, so "k=old" is part of the "a" line.
      {"[S]\r\na=1\nk=old\r\n", "S", "k", "v", "[S]\r\na=1\nk=old\r\nk=v\r\n"},
      // The text ends at a zero byte; the rest is kept behind it.
      {"[S]\r\na=1\r\n\0[S]\r\nk=old\r\n"s, "S", "k", "v",
       "[S]\r\na=1\r\nk=v\r\n\0[S]\r\nk=old\r\n"s},
      {"\0k=1"s, "S", "k", "v", "[S]\r\nk=v\r\n\0k=1"s},
      // Only single-byte letters fold: 0x81 0x61 and 0x81 0x41 differ.
      {"[S]\r\n\x81\x61=1\r\n", "S", "\x81\x41", "v", "[S]\r\n\x81\x61=1\r\n\x81\x41=v\r\n"},
      // 0x81 0x5D is one character, not the closing bracket.
      {"[\x81\x5D]\r\n", "\x81\x5D", "k", "v", "[\x81\x5D]\r\nk=v\r\n"},
      {"[S]\r\n", "S", "k", "a=b", "[S]\r\nk=a=b\r\n"},
      {"[S]\r\n", "S", "k", "", "[S]\r\nk=\r\n"},
      {gbk("[音乐]\r\n歌=/a.mp3\r\n"), gbk("音乐"), gbk("歌"), "/b.mp3",
       gbk("[音乐]\r\n歌=/b.mp3\r\n")},
      // A last line ending in a lone lead byte would pair it with the CR and
      // hide the line end: the byte gets a CR of its own first.
      {"x=1\xF2", "S", "k", "v", "x=1\xF2\r\r\n[S]\r\nk=v\r\n"},
      {"[S]\r\na=\x81", "S", "k", "v", "[S]\r\na=\x81\r\r\nk=v\r\n"},
      {"[S]\r\na=\x81\x81", "S", "k", "v", "[S]\r\na=\x81\x81\r\nk=v\r\n"},
      // A blank section or key has no place to go.
      {"[S]\r\n", "S", " \t", "v", "[S]\r\n"},
      {"[S]\r\n", "", "k", "v", "[S]\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE("file " + shown(c.file) + " [" + shown(c.section) + "] " + shown(c.key) + "=" +
                 shown(c.value));
    EXPECT_EQ(shown(withProfileString(c.file, c.section, c.key, c.value)), shown(c.expected));
  }
}

struct ReadCase {
  std::string file, section, key;
  std::size_t bufferSize;
  std::string expected;
};

TEST(ProfileString, FindsTheFirstMatchIgnoringCaseAndCutsToTheBuffer) {
  const ReadCase cases[] = {
      {"", "S", "k", 100, "none"},
      {"[S]\r\nk=/a.mp3\r\n", "S", "k", 100, "/a.mp3"},
      {"[s]\r\nK=/a.mp3\r\n", "S", "k", 100, "/a.mp3"},
      {"[S]\r\n k =/a.mp3\r\n", "S", "\tk", 100, "/a.mp3"},
      {"[S]\r\nk= /a b \r\n", "S", "k", 100, " /a b "},
      {"[S]\r\nk=/a=b/c.mp3\r\n", "S", "k", 100, "/a=b/c.mp3"},
      {"[S]\r\nk=/a.mp3", "S", "k", 100, "/a.mp3"},
      {"[S]\r\nk=\r\n", "S", "k", 100, ""},
      {"[S]\r\nk=1\r\nk=2\r\n", "S", "k", 100, "1"},
      {"[T]\r\nk=1\r\n", "S", "k", 100, "none"},
      {"k=1\r\n[S]\r\n", "S", "k", 100, "none"},
      {"[S]\r\n[T]\r\nk=1\r\n", "S", "k", 100, "none"},
      {"[S]\r\na=1\r\n[S]\r\nk=1\r\n", "S", "k", 100, "none"},
      {"[S]\r\n\0k=1\r\n"s, "S", "k", 100, "none"},
      {"[S]\r\na=1\nk=2\r\n", "S", "k", 100, "none"},
      {"[S]\r\n\x81\x61=1\r\n", "S", "\x81\x41", 100, "none"},
      {"[S]\r\nk=1\r\n", "S", " ", 100, "none"},
      {"[S]\r\nk=abcdef\r\n", "S", "k", 4, "abc"},
      {"[S]\r\nk=abcdef\r\n", "S", "k", 7, "abcdef"},
      {"[S]\r\nk=abcdef\r\n", "S", "k", 1, ""},
      {"[S]\r\nk=abcdef\r\n", "S", "k", 0, ""},
      {"", "S", "k", 3, "no"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE("file " + shown(c.file) + " [" + shown(c.section) + "] " + shown(c.key) +
                 " buffer " + std::to_string(c.bufferSize));
    EXPECT_EQ(shown(profileString(c.file, c.section, c.key, "none", c.bufferSize)),
              shown(c.expected));
  }
}

// Lines holding '=' are entries, never headers, whatever they begin with;
// exact keys keep apart what the profile rules fold together.
TEST(ProfileRules, EntriesBeginningWithABracketAndExactKeys) {
  const struct {
    std::string file, key;
    KeyMatch match;
    std::string value, written, read;
  } cases[] = {
      {"[S]\r\n[01] Dog=/d.mp3\r\nb=/b.mp3\r\n", "b", KeyMatch::profileRules, "v",
       "[S]\r\n[01] Dog=/d.mp3\r\nb=v\r\n", "/b.mp3"},
      {"[S]\r\n[01] Dog=/d.mp3\r\n", "[01] Dog", KeyMatch::exact, "v", "[S]\r\n[01] Dog=v\r\n",
       "/d.mp3"},
      {"[S]\r\n[MV] glass=/g.mp3\r\n", "x", KeyMatch::exact, "v",
       "[S]\r\n[MV] glass=/g.mp3\r\nx=v\r\n", "none"},
      // A header with a comment after its bracket is still a header.
      {"[S] ; mine\r\nk=1\r\n", "k", KeyMatch::profileRules, "v", "[S] ; mine\r\nk=v\r\n", "1"},
      {"[S]\r\nSong=1\r\n", "song", KeyMatch::exact, "v", "[S]\r\nSong=1\r\nsong=v\r\n", "none"},
      {"[S]\r\nSong=1\r\n", "song", KeyMatch::profileRules, "v", "[S]\r\nsong=v\r\n", "1"},
      {"[S]\r\n Song=1\r\n", "Song", KeyMatch::exact, "v", "[S]\r\n Song=1\r\nSong=v\r\n",
       "none"},
      {"[S]\r\n Song=1\r\n", " Song", KeyMatch::exact, "v", "[S]\r\n Song=v\r\n", "1"},
      {"[S]\r\nSong =1\r\n", "Song ", KeyMatch::exact, "v", "[S]\r\nSong =v\r\n", "1"},
      // Blank but not empty: an exact key like any other.
      {"[S]\r\n", " ", KeyMatch::exact, "v", "[S]\r\n =v\r\n", "none"},
      {"[S]\r\n", "", KeyMatch::exact, "v", "[S]\r\n", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("file " + shown(c.file) + " key " + shown(c.key) +
                 (c.match == KeyMatch::exact ? " exact" : " profile rules"));
    EXPECT_EQ(shown(withProfileString(c.file, "S", c.key, c.value, c.match)), shown(c.written));
    EXPECT_EQ(shown(profileString(c.file, "S", c.key, "none", 100, c.match)), shown(c.read));
  }
}

}  // namespace
}  // namespace ravelko
