// A write waits only so long for another process's lock and then gives up,
// changing nothing; once the lock is gone it goes through. The lock belongs
// to the process (flock to its open file, the mutex to its thread), so the
// write that must be kept out runs in another process, started the
// platform's way.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "platform/file_lock.h"
#include "playlist/playlist_file.h"
#include "tests/playlist/test_support.h"

namespace ravelko::testing {

// addInAnotherProcess: adds B=/b.mp3 to the playlist at ini in another
// process; true when that process added it.
inline void expectAnotherProcesssLockKeepsAWriteOut(
    const std::function<bool(const std::string& ini)>& addInAnotherProcess) {
  const std::string kHeader = gbk("[音乐]\r\n");
  TempFolder folder;
  const std::string ini = folder / "music.ini";
  writeFile(ini, kHeader);
  auto [outcome, held] = FileLock::acquire(ini, std::chrono::milliseconds(0));
  ASSERT_EQ(outcome, FileLock::Outcome::locked);
  EXPECT_FALSE(addInAnotherProcess(ini)) << "added while the lock was held";
  EXPECT_EQ(readFile(ini), kHeader);
  held.reset();
  EXPECT_TRUE(PlaylistFile(ini).add("B", "/b.mp3"));
  EXPECT_EQ(readFile(ini), kHeader + "B=/b.mp3\r\n");
}

}  // namespace ravelko::testing
