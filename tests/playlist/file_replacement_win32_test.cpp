// How music.ini is replaced under the Windows file rules: another process
// holding the lock, and other programs holding the file open with the
// sharing they chose. Each refusal is said on stderr.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "playlist/playlist_file.h"
#include "tests/playlist/child_process_win32.h"
#include "tests/playlist/lock_wait_check.h"
#include "tests/playlist/refused_writes.h"
#include "tests/playlist/test_support.h"

namespace ravelko::testing {
namespace {

const std::string kHeader = gbk("[音乐]\r\n");

// Arguments: music.ini, a name and its path. Exit code 0 when it was added.
const ChildMode kAddOnce("add-once", [](const std::vector<std::string>& arguments) {
  if (arguments.size() != 3) return 2;
  return PlaylistFile(arguments[0]).add(arguments[1], arguments[2]) ? 0 : 1;
});

// A handle on the file as another program (an editor, a backup tool, a
// virus scanner) holds it while this one writes.
class OpenedElsewhere {
 public:
  OpenedElsewhere(const std::string& path, DWORD share)
      : handle_(CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenedElsewhere() { close(); }
  OpenedElsewhere(const OpenedElsewhere&) = delete;
  OpenedElsewhere& operator=(const OpenedElsewhere&) = delete;

  bool opened() const { return handle_ != INVALID_HANDLE_VALUE; }
  // All that the handle reads from its start.
  std::string contents() const {
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
    std::string all;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(handle_, buffer, sizeof buffer, &n, nullptr) && n > 0) all.append(buffer, n);
    return all;
  }
  void close() {
    if (opened()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// Files in the folder other than music.ini: what a refused replacement left.
std::vector<std::string> strays(const TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "")) {
    if (entry.path().filename() != "music.ini") names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(FileReplacement, AWriteWaitsBoundedlyForAnotherProcesssLock) {
  expectAnotherProcesssLockKeepsAWriteOut([](const std::string& ini) {
    ChildProcess child("add-once", {ini, "B", "/b.mp3"});
    return child.started() && child.wait(60000) == 0u;
  });
}

// A replacement renames the new file over the old one, and Windows refuses
// to rename over a name that any handle still has open, whatever that
// handle shares (Wine 8 follows it; only the POSIX rename semantics of
// late Windows 10 lift this for a handle that shares deletion). So a reader
// holds a replacement off for as long as it keeps the file open: the write
// gives up after a short wait, says so and changes nothing, the reader reads
// the old file whole, and the next write after the reader closed goes
// through.
TEST(FileReplacement, AReaderOfTheFileHoldsTheReplacementOffWhateverItShares) {
  const struct {
    const char* name;
    DWORD share;
  } cases[] = {
      {"read", FILE_SHARE_READ},
      {"read+write", FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"read+delete", FILE_SHARE_READ | FILE_SHARE_DELETE},
      {"all", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("the reader shares ") + c.name);
    TempFolder folder;
    const std::string ini = folder / "music.ini";
    writeFile(ini, kHeader + "A=/a.mp3\r\n");
    OpenedElsewhere reader(ini, c.share);
    ASSERT_TRUE(reader.opened());
    bool added = true;
    const std::string said = stderrOf([&] { added = PlaylistFile(ini).add("B", "/b.mp3"); });
    EXPECT_FALSE(added);
    EXPECT_NE(said.find(ini + " not updated"), std::string::npos) << said;
    EXPECT_EQ(reader.contents(), kHeader + "A=/a.mp3\r\n");
    EXPECT_EQ(readFile(ini), kHeader + "A=/a.mp3\r\n");
    EXPECT_EQ(strays(folder), std::vector<std::string>{}) << "the new file was left beside it";

    reader.close();
    EXPECT_TRUE(PlaylistFile(ini).add("B", "/b.mp3"));
    EXPECT_EQ(readFile(ini), kHeader + "A=/a.mp3\r\nB=/b.mp3\r\n");
  }
}

// A file another program holds without sharing even reading cannot be read,
// so it is never replaced: a write would lose what it could not see.
TEST(FileReplacement, AFileHeldWithoutSharingIsNeverReplaced) {
  TempFolder folder;
  const std::string ini = folder / "music.ini";
  writeFile(ini, kHeader + "A=/a.mp3\r\n");
  {
    OpenedElsewhere holder(ini, 0);
    ASSERT_TRUE(holder.opened());
    const std::string said = saidByRefusedWrites(ini);
    EXPECT_NE(said.find(ini + " cannot be read; left as it is"), std::string::npos) << said;
    EXPECT_TRUE(PlaylistFile(ini).loadNames().empty());
    EXPECT_EQ(PlaylistFile(ini).pathOf("A"), "");
  }
  EXPECT_EQ(readFile(ini), kHeader + "A=/a.mp3\r\n");
  EXPECT_EQ(strays(folder), std::vector<std::string>{});
}

}  // namespace
}  // namespace ravelko::testing
