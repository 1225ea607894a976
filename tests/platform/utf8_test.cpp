#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelko {
namespace {

// Cases from the Unicode standard's table of well-formed byte sequences
// (Table 3-7) and its edges.
TEST(Utf8, CountsCharactersOfWellFormedTextOnly) {
  const struct {
    std::string bytes;
    std::optional<std::size_t> characters;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {"我的掌声", 4},
      {"\xF0\x9F\x8E\xB5", 1},             // U+1F3B5
      {"\xF4\x8F\xBF\xBF", 1},             // U+10FFFF, the last
      {"\xF4\x90\x80\x80", std::nullopt},  // above U+10FFFF
      {"\xED\x9F\xBF", 1},                 // U+D7FF
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xC0\xAF", std::nullopt},          // overlong '/'
      {"\xE0\x80\xAF", std::nullopt},      // overlong '/'
      {"\xE0\xA0\x80", 1},                 // U+0800, the first of three bytes
      {"\xF0\x8F\xBF\xBF", std::nullopt},  // overlong
      {"\x80", std::nullopt},              // a lone continuation byte
      {"\xE6\x88", std::nullopt},          // cut short
      {"a\xE6\x88"
       "b",
       std::nullopt},
      {"\xFF", std::nullopt},
      {std::string("a\0b", 3), 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8Characters(c.bytes), c.characters) << c.bytes;
  }
}

}  // namespace
}  // namespace ravelko
