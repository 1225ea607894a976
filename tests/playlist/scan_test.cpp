// Character-wise scanning: a byte of 0x80 or above takes the next byte with it,
// so a separator byte right after it is never a match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/profile.h"
#include "test_support.h"

namespace ravelko {
namespace {

using testing::shown;
constexpr auto npos = std::string_view::npos;

struct SplitCase {
  std::string text, separator;
  std::vector<std::string> pieces;
};

TEST(SplitAt, EmitsEveryPieceButAnEmptyLastOne) {
  const SplitCase cases[] = {
      {"", "=", {}},
      {"a", "=", {"a"}},
      {"=", "=", {""}},
      {"=a", "=", {"", "a"}},
      {"a==b", "=", {"a", "", "b"}},
      {"a=", "=", {"a"}},
      {"a=b=", "=", {"a", "b"}},
      {"a\r\n\r\nb", "\r\n", {"a", "", "b"}},
      {"a\nb\r\n", "\r\n", {"a\nb"}},
      {"a\rb\r\n", "\r\n", {"a\rb"}},
      // 0x87 0x5C is one character; only the second backslash separates.
      {"\x87\x5C\\b", "\\", {"\x87\x5C", "b"}},
      // The CR belongs to the two-byte character before it: no line end here.
      {"\xB1\r\nx", "\r\n", {"\xB1\r\nx"}},
      // A lead byte at the very end is a character of its own.
      {"a=\xB1", "=", {"a", "\xB1"}},
      {"a", "", {"a"}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE("text " + shown(c.text) + " at " + shown(c.separator));
    std::vector<std::string> pieces;
    for (std::string_view piece : splitAt(c.text, c.separator)) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, c.pieces);
  }
}

struct FindCase {
  std::string text, needle;
  std::size_t first, last;
};

TEST(Find, MatchesOnlyWhereACharacterBegins) {
  const FindCase cases[] = {
      {"", "/", npos, npos},       {"abc", "/", npos, npos}, {"/", "/", 0, 0},
      {"a/b/c", "/", 1, 3},        {"a..b", ".", 1, 2},      {"a/\x87/", "/", 1, 1},
      {"\x87/a", "/", npos, npos}, {"x.\x87.", ".", 1, 1},   {"\x87\x5C\\", "\\", 2, 2},
      {"aaa", "aa", 0, 1},         {"abc", "", npos, npos},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE("text " + shown(c.text) + " needle " + shown(c.needle));
    EXPECT_EQ(findFirst(c.text, c.needle), c.first);
    EXPECT_EQ(findLast(c.text, c.needle), c.last);
  }
}

TEST(CharacterLength, LeadByteTakesANonZeroNextByte) {
  using namespace std::string_view_literals;
  EXPECT_EQ(characterLength("\x81\x40"sv, 0), 2u);
  EXPECT_EQ(characterLength("\x81"sv, 0), 1u);
  EXPECT_EQ(characterLength("\x81\0a"sv, 0), 1u);
  EXPECT_EQ(characterLength("\x7F\x81"sv, 0), 1u);
}

TEST(UpToFirstZero, StopsAtTheZeroByte) {
  using namespace std::string_view_literals;
  EXPECT_EQ(upToFirstZero("ab\0cd"sv), "ab");
  EXPECT_EQ(upToFirstZero("abcd"sv), "abcd");
  EXPECT_EQ(upToFirstZero("\0"sv), "");
}

}  // namespace
}  // namespace ravelko
