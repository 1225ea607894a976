// The Windows file follower: another process's change comes back as one
// reading after its burst of notices, this process's own write and other
// files' changes do not, a folder made later is followed, and a follower
// that goes while it reads leaves nothing behind that runs.
#include "platform/file_follower_win32.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/wide_text.h"
#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

using namespace std::chrono_literals;
using testing::TempFolder;
using testing::writeFile;

constexpr auto kPatience = 10s;  // a loaded machine's file watch under Wine, not a speed goal
constexpr auto kQuiet = std::chrono::milliseconds(FileFollower::kSettleMs * 4);

// Stands in for the window's message queue: the follower's jobs wait here
// until the test's thread, its GUI thread, runs them.
class GuiQueue {
 public:
  FileFollower::Post post() {
    return [this](std::function<void()> job) {
      MutexLock lock(mutex_);
      jobs_.push_back(std::move(job));
    };
  }

  // Runs the queued jobs until done() holds; false when it did not within patience.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds patience) {
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
      runQueued();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(10ms);
    }
  }
  void runFor(std::chrono::milliseconds time) {
    runUntil([] { return false; }, time);
  }
  int jobsRun() const { return jobsRun_; }

 private:
  void runQueued() {
    std::deque<std::function<void()>> jobs;
    {
      MutexLock lock(mutex_);
      jobs.swap(jobs_);
    }
    for (auto& job : jobs) {
      job();
      ++jobsRun_;
    }
  }

  Mutex mutex_;
  std::deque<std::function<void()>> jobs_ GUARDED_BY(mutex_);
  int jobsRun_ = 0;
};

std::string contentOf(const std::string& path) {
  const ByteSet bytes = readWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// Appends text to the file as this process writes it; the stamps for wrote().
UpdateStamps appendedHere(const std::string& path, const std::string& text) {
  UpdateStamps stamps;
  const auto append = [&text](const ByteSet& old) {
    ByteSet bytes = old;
    bytes.insert(bytes.end(), text.begin(), text.end());
    return std::optional<ByteSet>(bytes);
  };
  EXPECT_EQ(updateFile(path, append, 1s, &stamps), ReplaceResult::replaced);
  return stamps;
}

class Following : public ::testing::Test {
 protected:
  // Follows path from its present state, as an owner does after its first read.
  void follow(const std::string& path) {
    follower = FileFollower::of<std::string>(
        path,
        [this, path] {
          ++reads;
          return contentOf(path);
        },
        [this](const std::string& content) { readings.push_back(content); }, gui.post());
    follower->saw(stampOf(path));
  }
  bool readingArrives() {
    return gui.runUntil([this] { return !readings.empty(); }, kPatience);
  }

  TempFolder folder;
  const std::string ini = folder / "music.ini";
  GuiQueue gui;
  std::vector<std::string> readings;  // handed on, in order
  std::atomic<int> reads{0};          // on the follower's thread
  std::unique_ptr<FileFollower> follower;
};

TEST_F(Following, AnotherProcesssBurstIsHandedOnOnce) {
  writeFile(ini, "[a]\r\n");
  follow(ini);
  // Written as another process would, in place and then by replacement.
  for (const char* content : {"[b]\r\n", "[b]\r\nx=1\r\n", "[b]\r\nx=2\r\n"})
    writeFile(ini, content);
  const std::string temporary = folder / "music.ini.new";
  writeFile(temporary, "[c]\r\n");
  ASSERT_TRUE(MoveFileExW(wideFromUtf8(temporary).c_str(), wideFromUtf8(ini).c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  ASSERT_TRUE(readingArrives());
  gui.runFor(kQuiet);  // the burst's later notices come and settle
  EXPECT_EQ(readings, std::vector<std::string>{"[c]\r\n"});
}

TEST_F(Following, ThisProcesssOwnWriteIsNotNewsButAnEditAfterItIs) {
  writeFile(ini, "[a]\r\n");
  follow(ini);
  follower->wrote(appendedHere(ini, "[mine]\r\n"));
  gui.runFor(kQuiet);
  EXPECT_TRUE(readings.empty());
  writeFile(ini, "[hand]\r\n");
  ASSERT_TRUE(readingArrives());
  EXPECT_EQ(readings.back(), "[hand]\r\n");
}

// music.ini lies in a folder every program shares: their files' changes
// do not make the follower read.
TEST_F(Following, ChangesOfTheFoldersOtherFilesAreNotRead) {
  writeFile(ini, "[a]\r\n");
  follow(ini);
  gui.runFor(kQuiet);  // a new watch reads once, for a change before it
  const int readsBefore = reads;
  const std::string other = folder / "other.ini";
  for (const char* content : {"1", "22", "333"}) writeFile(other, content);
  std::filesystem::create_directory(std::filesystem::path(wideFromUtf8(folder / "other")));
  ASSERT_TRUE(MoveFileExW(wideFromUtf8(other).c_str(), wideFromUtf8(folder / "other.bak").c_str(),
                          MOVEFILE_REPLACE_EXISTING));
  gui.runFor(kQuiet);
  EXPECT_EQ(reads, readsBefore);
  EXPECT_TRUE(readings.empty());
  writeFile(ini, "[b]\r\n");
  ASSERT_TRUE(readingArrives());
  EXPECT_EQ(readings, std::vector<std::string>{"[b]\r\n"});
}

// Another process's change that this one's own write overtakes before the
// watch has told of it: the write found a version it had not seen, and the
// file is read afresh.
TEST_F(Following, AChangeThisProcesssWriteOvertookIsHandedOn) {
  writeFile(ini, "[a]\r\n");
  follow(ini);
  writeFile(ini, "[theirs]\r\n");
  follower->wrote(appendedHere(ini, "[mine]\r\n"));
  ASSERT_TRUE(readingArrives());
  gui.runFor(kQuiet);
  EXPECT_EQ(readings, std::vector<std::string>{"[theirs]\r\n[mine]\r\n"});
}

TEST_F(Following, AFileInFoldersMadeLaterIsFollowed) {
  const std::string later = folder / "later";
  const std::string deeper = later + "\\deeper\\music.ini";
  follow(deeper);
  gui.runFor(kQuiet);
  std::filesystem::create_directories(std::filesystem::path(wideFromUtf8(later + "\\deeper")));
  writeFile(deeper, "[new]\r\n");
  ASSERT_TRUE(readingArrives());
  EXPECT_EQ(readings.back(), "[new]\r\n");
}

TEST_F(Following, AFollowerThatGoesWhileItReadsLeavesNothingThatRuns) {
  writeFile(ini, "[a]\r\n");
  std::atomic<bool> reading{false};
  int handedOn = 0;
  follower = std::make_unique<FileFollower>(
      ini,
      [&] {
        reading = true;
        std::this_thread::sleep_for(300ms);  // the destructor comes meanwhile
        return std::function<void()>([&] { ++handedOn; });
      },
      gui.post());
  follower->saw(stampOf(ini));
  writeFile(ini, "[b]\r\n");
  ASSERT_TRUE(gui.runUntil([&] { return reading.load(); }, kPatience));
  const int jobsBefore = gui.jobsRun();
  follower.reset();  // joins the read
  gui.runFor(kQuiet);
  EXPECT_GT(gui.jobsRun(), jobsBefore) << "the reading's job was not posted";
  EXPECT_EQ(handedOn, 0);
}

}  // namespace
}  // namespace ravelko
