#include "platform/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ravelko {
namespace {

struct Conversion {
  const char* name;
  std::string utf8;
  std::string text;  // the same in GB18030
};

const Conversion kConversions[] = {
    {"ascii", "/opt/ravelko/bin", "/opt/ravelko/bin"},
    {"chinese", "/剪辑/欢呼掌声.mp3", "/\xBC\xF4\xBC\xAD/\xBB\xB6\xBA\xF4\xD5\xC6\xC9\xF9.mp3"},
    {"empty", "", ""},
    // Not Unicode at all: the byte is carried through, and the text after
    // it still converts.
    {"stray byte", "a\xFF\xE6\xAC\xA2", "a\xFF\xBB\xB6"},
};

TEST(Encoding, ConvertsBothWaysAndKeepsStrayBytes) {
  for (const auto& c : kConversions) {
    EXPECT_EQ(textFromUtf8(c.utf8), c.text) << c.name;
    EXPECT_EQ(utf8FromText(c.text), c.utf8) << c.name;
  }
}

// The GUI thread and the players' workers convert at the same moment; each
// gets its own whole answer, whoever holds the kept converter.
TEST(Encoding, ThreadsConvertingAtOnceEachGetTheirOwnAnswer) {
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (std::size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        const auto& c = kConversions[(t + static_cast<std::size_t>(i)) % std::size(kConversions)];
        if (textFromUtf8(c.utf8) != c.text || utf8FromText(c.text) != c.utf8) ++wrong[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (std::size_t t = 0; t < wrong.size(); ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace ravelko
