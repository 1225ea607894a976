// board.ini as a file: each write is one atomic read-modify-replace under the
// lock music.ini uses, refusals are said, and what cannot be read is said
// once however often the file is read.
#include "board/board_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_lock.h"
#include "tests/playlist/ordinary_user.h"
#include "tests/playlist/test_support.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;
using testing::asOrdinaryUser;
using testing::readFile;
using testing::stderrOf;
using testing::TempFolder;
using testing::writeFile;

// Counts matches by restarting each search one byte after the last hit, so overlapping matches
// count: "aaa" holds "aa" twice.
std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// Fields set by separate calls on one cell merge into one entry: {2,5} takes its sound and gain
// from setSound and its caption from setCaption.
TEST(BoardFile, WhatIsWrittenIsReadBack) {
  TempFolder folder;
  const BoardFile board(folder / "config/ravelko/board.ini");  // the folders are made
  EXPECT_EQ(board.setSound({2, 5}, "/s/0123456789abcdef.wav", -4.25), BoardWrite::written);
  EXPECT_EQ(board.setCaption({2, 5}, "我的掌声"), BoardWrite::written);
  EXPECT_EQ(board.setCaption({7, 1}, "暂停一下"), BoardWrite::written);
  EXPECT_EQ(board.setHotkey({1, 1}, "Ctrl+1"), BoardWrite::written);
  const BoardCustomisation expected = {
      {{1, 1}, {.hotkey = "Ctrl+1"}},
      {{2, 5}, {.sound = "/s/0123456789abcdef.wav", .caption = "我的掌声", .gainDb = -4.25}},
      {{7, 1}, {.caption = "暂停一下"}},
  };
  // readAll gives a map keyed by cell; fields never set stay at their defaults, so {1,1} must hold
  // only its hotkey to compare equal.
  EXPECT_EQ(board.readAll(), expected);
  // Resetting drops every field of {2,5} at once, and the two other cells are untouched.
  EXPECT_EQ(board.reset({2, 5}), BoardWrite::written);
  EXPECT_EQ(board.readAll().count({2, 5}), 0u);
  EXPECT_EQ(board.readAll().size(), 2u);
}

// Four refusals: a relative path, a gain above the allowed range, a 13-character caption against a
// limit of 12, and row 0.
TEST(BoardFile, AValueOutOfItsRuleWritesNothing) {
  TempFolder folder;
  const BoardFile board(folder / "board.ini");
  std::string said = stderrOf([&] {
    EXPECT_EQ(board.setSound({1, 1}, "relative.wav", 0), BoardWrite::invalidValue);
    EXPECT_EQ(board.setSound({1, 1}, "/a.wav", 25), BoardWrite::invalidValue);
    EXPECT_EQ(board.setCaption({1, 1}, "一二三四五六七八九十一二三"), BoardWrite::invalidValue);
    EXPECT_EQ(board.setCaption({0, 1}, "x"), BoardWrite::invalidValue);
  });
  // The file was never created, so a refused value writes nothing at all, not even an empty file.
  EXPECT_FALSE(readFile(folder / "board.ini"));
  EXPECT_NE(said.find("not an absolute path"), std::string::npos) << said;
}

// An empty path stands for no home folder: writes are refused, and reads give no customised cell.
TEST(BoardFile, NoHomeFolderKeepsNothingAndReadsAsTheShippedBoard) {
  const BoardFile board("");
  stderrOf([&] { EXPECT_EQ(board.setCaption({1, 1}, "x"), BoardWrite::noHomeFolder); });
  EXPECT_TRUE(board.readAll().empty());
}

TEST(BoardFile, EachBadLineIsSaidOnceHoweverOftenTheFileIsRead) {
  TempFolder folder;
  const std::string ini = folder / "board.ini";
  writeFile(ini, "[1,1]\ngain_db=loud\ncaption=ok\n[9,9]\n");
  const BoardFile board(ini);
  const std::string first = stderrOf([&] { EXPECT_EQ(board.readAll().size(), 1u); });
  EXPECT_EQ(occurrences(first, "line 2 skipped"), 1u) << first;
  EXPECT_EQ(occurrences(first, "line 4 skipped"), 1u) << first;
  // Reading the unchanged file again reports nothing.
  EXPECT_EQ(stderrOf([&] { board.readAll(); }), "");
  // Another cell's change moves the bad line down: still not news.
  writeFile(ini, "[3,3]\ncaption=new\n[1,1]\ngain_db=loud\ncaption=ok\n[9,9]\n");
  EXPECT_EQ(stderrOf([&] { EXPECT_EQ(board.readAll().size(), 2u); }), "");
  // A new fault is.
  writeFile(ini, "[1,1]\ngain_db=louder\n");
  const std::string third = stderrOf([&] { board.readAll(); });
  EXPECT_EQ(occurrences(third, "skipped"), 1u) << third;
}

// Four threads make 200 reads of a file with two bad lines, and only two reports appear in total,
// so what has been said is remembered across threads.
TEST(BoardFile, ThreadsReadingAtOnceSayEachBadLineOnce) {
  TempFolder folder;
  const std::string ini = folder / "board.ini";
  writeFile(ini, "[1,1]\ngain_db=loud\ncaption=ok\nvolume=11\n");
  const BoardFile board(ini);
  const std::string said = stderrOf([&] {
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i) {
      readers.emplace_back([&] {
        for (int j = 0; j < 50; ++j) EXPECT_EQ(board.readAll().size(), 1u);
      });
    }
    for (std::thread& reader : readers) reader.join();
  });
  EXPECT_EQ(occurrences(said, "skipped"), 2u) << said;
}

TEST(BoardFile, AFileOfManyBadLinesSaysAFewAndCountsTheRest) {
  TempFolder folder;
  const std::string ini = folder / "board.ini";
  std::string text = "[1,1]\ncaption=kept\n";
  for (int i = 0; i < 5000; ++i) text += "bad line " + std::to_string(i) + "\n";
  writeFile(ini, text);
  const BoardFile board(ini);
  const std::string said = stderrOf([&] { EXPECT_EQ(board.readAll().size(), 1u); });
  EXPECT_LT(occurrences(said, "\n"), 30u);
  // 4980 of the 5000 bad lines are counted, so 20 are reported one by one, and the output stays
  // under 30 lines.
  EXPECT_NE(said.find("4980 more lines"), std::string::npos) << said.substr(0, 300);
}

TEST(BoardFile, AReadOnlyFileIsLeftAsItIsAndSaysSo) {
  TempFolder folder;
  const std::string ini = folder / "board.ini";
  writeFile(ini, "[1,1]\ncaption=mine\n");
  // Writes then fail with readOnlyFile, the bytes stay as they were, and reading still works.
  ASSERT_EQ(chmod(ini.c_str(), 0444), 0);
  const BoardFile board(ini);
  const std::string said = stderrOf([&] {
    EXPECT_EQ(board.setCaption({2, 2}, "x"), BoardWrite::readOnlyFile);
    EXPECT_EQ(board.reset({1, 1}), BoardWrite::readOnlyFile);
  });
  EXPECT_EQ(readFile(ini), "[1,1]\ncaption=mine\n");
  EXPECT_NE(said.find(ini + " is read-only; left as it is"), std::string::npos) << said;
  EXPECT_EQ(board.readAll().at({1, 1}).caption, "mine");
}

TEST(BoardFile, AReadOnlyFolderIsSaid) {
  TempFolder folder;
  const std::string box = folder / "box";
  fs::create_directory(box);
  ASSERT_EQ(chmod(box.c_str(), 0555), 0);
  const BoardFile board(box + "/board.ini");
  // Gives everyone read and search permission on the temporary folder so that the write attempt
  // made through asOrdinaryUser can reach box.
  ASSERT_EQ(chmod((folder / "").c_str(), 0755), 0);
  EXPECT_TRUE(asOrdinaryUser([&] {
    return board.setCaption({1, 1}, "x") == BoardWrite::readOnlyFolder;
  }));
  EXPECT_FALSE(readFile(box + "/board.ini"));
}

// The link is relative to its own folder; the write goes through it to kept/board.ini, and a blank
// line separates the new section from the old one.
TEST(BoardFile, ALinkStaysALinkAndItsTargetChanges) {
  TempFolder folder;
  fs::create_directory(folder / "kept");
  const std::string target = folder / "kept/board.ini";
  writeFile(target, "[1,1]\ncaption=a\n");
  fs::create_symlink("kept/board.ini", folder / "board.ini");
  const BoardFile board(folder / "board.ini");
  EXPECT_EQ(board.setCaption({2, 2}, "b"), BoardWrite::written);
  EXPECT_TRUE(fs::is_symlink(folder / "board.ini"));
  EXPECT_EQ(readFile(target), "[1,1]\ncaption=a\n\n[2,2]\ncaption=b\n");
}

TEST(BoardFile, AWriteGivesUpWhenAnotherProcessKeepsTheLock) {
  TempFolder folder;
  const std::string ini = folder / "board.ini";
  writeFile(ini, "[1,1]\ncaption=a\n");
  const BoardFile board(ini);
  // The child reports through locked whether it got the lock, then blocks reading release until
  // the parent closes its end, which holds the lock for exactly that span.
  int locked[2], release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(release[1]);  // so that the parent's close ends the read below
    // A zero wait means the child either takes the lock at once or reports failure.
    auto [outcome, lock] = FileLock::acquire(ini, std::chrono::milliseconds(0));
    const char said = outcome == FileLock::Outcome::locked ? 'l' : 'n';
    char ignored;
    // Any failed pipe operation makes the child exit with status 1.
    if (write(locked[1], &said, 1) != 1 || read(release[0], &ignored, 1) < 0) _exit(1);
    _exit(0);
  }
  char childSaid = 0;
  ASSERT_EQ(read(locked[0], &childSaid, 1), 1);
  // Without the child holding the lock, the busy result below would prove nothing.
  ASSERT_EQ(childSaid, 'l');
  // While another process holds the lock, the write gives up with busy and leaves the file
  // unchanged.
  stderrOf([&] { EXPECT_EQ(board.setCaption({1, 1}, "b"), BoardWrite::busy); });
  close(release[1]);  // the child's read ends, and with it the lock
  int status = 0;
  waitpid(child, &status, 0);
  for (int fd : {locked[0], locked[1], release[0]}) close(fd);
  EXPECT_EQ(readFile(ini), "[1,1]\ncaption=a\n");
  // Once the child has exited, the lock is free and the same write succeeds.
  EXPECT_EQ(board.setCaption({1, 1}, "b"), BoardWrite::written);
}

// The stamp readAll records beforehand equals the stamps.before of the next write, and
// stamps.after matches the file as that write left it.
TEST(BoardFile, StampsTellThisWriteFromOthers) {
  TempFolder folder;
  const BoardFile board(folder / "board.ini");
  FileStamp before;
  board.readAll(&before);
  // Before the first write the file is absent, and the stamp says so.
  EXPECT_FALSE(before.exists);
  UpdateStamps stamps;
  ASSERT_EQ(board.setCaption({1, 1}, "a", &stamps), BoardWrite::written);
  EXPECT_EQ(stamps.before, before);
  EXPECT_EQ(stamps.after, stampOf(folder / "board.ini"));
}

}  // namespace
}  // namespace ravelko
