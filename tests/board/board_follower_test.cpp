// A second running board sees board.ini change: the file follower reads it on
// its worker and hands the reading on, except for this process's own writes.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <optional>

#include "board/board_file.h"
#include "platform/file_follower.h"
#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

using testing::TempFolder;
using testing::writeFile;

constexpr int kPatienceMs = 10000;  // a loaded machine's file watch, not a speed goal

class BoardFollowing : public ::testing::Test {
 protected:
  void SetUp() override {
    follower_ = FileFollower::of<BoardCustomisation>(
        board_.iniPath(), [this] { return board_.readAll(); },
        [this](const BoardCustomisation& cells) {
          seen_ = cells;
          ++handedOn_;
        });
    FileStamp stamp;
    board_.readAll(&stamp);
    follower_->saw(stamp);
  }

  TempFolder folder_;
  const BoardFile board_{folder_ / "board.ini"};
  std::unique_ptr<FileFollower> follower_;
  std::optional<BoardCustomisation> seen_;
  int handedOn_ = 0;
};

TEST_F(BoardFollowing, AnotherProcesssChangeIsHandedOn) {
  // Written as another process would: not through this process's BoardFile.
  const BoardFile other(folder_ / "board.ini");
  other.setCaption({3, 4}, "别处");
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen_.has_value(); }, kPatienceMs));
  EXPECT_EQ(seen_->at({3, 4}).caption, "别处");
}

TEST_F(BoardFollowing, ThisProcesssOwnWriteIsNotNews) {
  UpdateStamps stamps;
  ASSERT_EQ(board_.setCaption({1, 1}, "mine", &stamps), BoardWrite::written);
  follower_->wrote(stamps);
  QTest::qWait(FileFollower::kSettleMs * 4);  // the watch's notices of it come and settle
  EXPECT_EQ(handedOn_, 0);
  // An edit by hand afterwards is news.
  writeFile(folder_ / "board.ini", "[1,1]\ncaption=mine\n[2,2]\ncaption=hand\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen_.has_value(); }, kPatienceMs));
  EXPECT_EQ(seen_->size(), 2u);
}

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
