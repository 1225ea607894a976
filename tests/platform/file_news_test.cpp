// A follower's bookkeeping, without a watch or a thread: which readings are
// news, and which must be read again.
#include "platform/file_news.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

FileStamp version(long long modifiedNs) { return {true, 1, 2, 3, modifiedNs}; }

// Starts a read; the generation it runs under.
std::uint64_t startedRead(FileNews& news) {
  const std::optional<std::uint64_t> generation = news.startRead();
  EXPECT_TRUE(generation.has_value()) << "a read was under way already";
  return generation.value_or(0);
}

TEST(FileNews, OnlyAVersionThisProcessHasNotSeenIsNews) {
  struct Case {
    const char* what;
    FileStamp read;
    bool news;
  };
  const Case cases[] = {
      {"the version seen", version(1), false},
      {"a later version", version(2), true},
      {"the file gone", FileStamp{}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileNews news;
    news.saw(version(1));
    const std::uint64_t generation = startedRead(news);
    EXPECT_EQ(news.landed(generation, c.read).news, c.news);
    // Handed on once: the same version again is not news.
    EXPECT_FALSE(news.landed(startedRead(news), c.read).news);
  }
}

TEST(FileNews, OwnWriteIsNotNewsUnlessItOvertookAnotherChange) {
  struct Case {
    const char* what;
    FileStamp found;
    bool readAfresh;
  };
  const Case cases[] = {
      {"found the version seen", version(1), false},
      {"found another process's version", version(2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileNews news;
    news.saw(version(1));
    EXPECT_EQ(news.wrote({c.found, version(3)}), c.readAfresh);
    // The version the write left: news only when another change came in between.
    EXPECT_EQ(news.landed(startedRead(news), version(3)).news, c.readAfresh);
  }
}

TEST(FileNews, AReadOlderThanThisProcesssLatestReadIsReadAgain) {
  FileNews news;
  news.saw(version(1));
  const std::uint64_t generation = startedRead(news);
  news.saw(version(2));  // this process read the file meanwhile
  const FileNews::Landing landing = news.landed(generation, version(1));
  EXPECT_FALSE(landing.news);
  EXPECT_TRUE(landing.readAgain);
}

TEST(FileNews, AReadWantedWhileOneIsUnderWayComesAfterIt) {
  FileNews news;
  news.saw(version(1));
  const std::uint64_t generation = startedRead(news);
  EXPECT_FALSE(news.startRead().has_value());
  const FileNews::Landing landing = news.landed(generation, version(2));
  EXPECT_TRUE(landing.news);
  EXPECT_TRUE(landing.readAgain);
  EXPECT_FALSE(news.landed(startedRead(news), version(2)).readAgain);
}

TEST(FileNews, AMissingFolderIsWatchedThroughTheNearestOneThatIsThere) {
  const testing::TempFolder folder;
  const std::string present = folder / "present";
  std::filesystem::create_directory(present);
  EXPECT_EQ(nearestPresentFolder(present + "/music.ini"), present);
  EXPECT_EQ(nearestPresentFolder(present + "/not/yet/music.ini"), present);
}

}  // namespace
}  // namespace ravelko
