// The playlist panel on the Windows window, driven through its real
// controls: the list filled from music.ini, Add through the chooser, a
// double-click playing the selected entry's path, Delete listing afresh.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/clip_player.h"
#include "platform/encoding.h"
#include "platform/file_io.h"
#include "platform/wide_text.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_panel_win32.h"
#include "ui/window_builder_win32.h"
#include "ui/window_description.h"

namespace ravelko {
namespace {

struct RecordingPlayer final : ClipPlayer {
  void play(const std::string& path, double) override { played.push_back(path); }
  void pause() override { ++pauses; }
  std::vector<std::string> played;  // as the file system names them
  int pauses = 0;
};

// A fresh folder under the temporary folder, as a UTF-8 path with a Chinese
// name, so that the panel's paths go through the wide calls.
std::string freshFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  std::wstring folder = std::wstring(temp) + L"播放列表-" + std::to_wstring(GetCurrentProcessId()) +
                        L"-" + std::to_wstring(GetTickCount64());
  CreateDirectoryW(folder.c_str(), nullptr);
  std::string utf8(static_cast<std::size_t>(
                       WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, nullptr, 0, nullptr, nullptr)),
                   '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder.c_str(), -1, utf8.data(), static_cast<int>(utf8.size()),
                      nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = freshFolder();
    window = buildMainWindow(mainWindowDescription(), CreateBitmap(4, 4, 1, 32, nullptr),
                             GetModuleHandleW(nullptr), 96);
    ASSERT_NE(window, nullptr);
    list = window->control(textFromUtf8("列表框1"));
    file = std::make_unique<PlaylistFile>(folder + "\\music.ini");
    panel = std::make_unique<PlaylistPanel>(*window, *file, player, [this] { return chosen; });
  }

  std::vector<Text> listed() const {
    std::vector<Text> names;
    const auto count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      std::wstring text(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      text.pop_back();
      names.push_back(textFromWide(text));
    }
    return names;
  }

  void click(const char* button) {
    SendMessageW(window->control(textFromUtf8(button)), BM_CLICK, 0, 0);
  }

  void doubleClick(int item) {
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
    SendMessageW(window->handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(list));
  }

  // Runs the window's messages, the follower's jobs among them, until the
  // list shows names or patience runs out (a loaded machine's file watch
  // under Wine, not a speed goal); what the list shows then.
  std::vector<Text> listedOnceSettled(const std::vector<Text>& names,
                                      ULONGLONG patienceMs = 10000) {
    const ULONGLONG end = GetTickCount64() + patienceMs;
    while (listed() != names && GetTickCount64() < end) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
      Sleep(10);
    }
    return listed();
  }
  // The follower's notices of a change come and settle.
  void settle() { listedOnceSettled({textFromUtf8("never listed")}, FileFollower::kSettleMs * 4); }

  // A file in the folder; its path as Text.
  Text song(const char* utf8Name) {
    const std::string path = folder + "\\" + utf8Name;
    createFileWith(path, ByteSet{0xFF, 0xFB});
    return textFromUtf8(path);
  }

  std::string folder;
  std::unique_ptr<MainWindow> window;
  HWND list = nullptr;
  std::unique_ptr<PlaylistFile> file;
  RecordingPlayer player;
  std::optional<Text> chosen;
  std::unique_ptr<PlaylistPanel> panel;
};

TEST_F(PanelTest, StartupListsTheFileInOrder) {
  file->add(textFromUtf8("鼓声"), song("鼓声.mp3"));
  file->add(textFromUtf8("Live.Set"), song("Live.Set.mp3"));
  panel->fillAtStartup();
  EXPECT_EQ(listed(), (std::vector<Text>{textFromUtf8("鼓声"), textFromUtf8("Live.Set")}));
}

TEST_F(PanelTest, AddStoresTheChosenFileAndAppendsItsName) {
  chosen = song("掌声.mp3");
  click("按钮14");
  click("按钮14");  // the same file again: listed twice, stored once
  EXPECT_EQ(listed(), (std::vector<Text>{textFromUtf8("掌声"), textFromUtf8("掌声")}));
  EXPECT_EQ(file->pathOf(textFromUtf8("掌声")), *chosen);
  EXPECT_EQ(file->loadNames().size(), 1u);
}

TEST_F(PanelTest, CancellingOrAFileThatIsNotThereChangesNothing) {
  chosen.reset();
  click("按钮14");
  chosen = textFromUtf8(folder + "\\不在.mp3");
  click("按钮14");
  EXPECT_TRUE(listed().empty());
  EXPECT_TRUE(file->loadNames().empty());
}

TEST_F(PanelTest, DoubleClickPlaysTheSelectedEntrysPathAndPausePauses) {
  const Text path = song("心跳.mp3");
  file->add(textFromUtf8("心跳"), path);
  panel->fillAtStartup();
  doubleClick(0);
  click("按钮15");
  EXPECT_EQ(player.played, std::vector<std::string>{utf8FromText(path)});
  EXPECT_EQ(player.pauses, 1);
}

TEST_F(PanelTest, DeleteRemovesTheSelectedEntryAndListsTheFileAfresh) {
  file->add(textFromUtf8("一"), song("一.mp3"));
  file->add(textFromUtf8("二"), song("二.mp3"));
  panel->fillAtStartup();
  SendMessageW(list, LB_SETCURSEL, 0, 0);
  click("按钮16");
  EXPECT_EQ(listed(), std::vector<Text>{textFromUtf8("二")});
  EXPECT_EQ(file->loadNames(), std::vector<Text>{textFromUtf8("二")});
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

// Another window changes the file: this one's list follows within moments,
// keeping its selection, while its own adds keep their usual effect.
TEST_F(PanelTest, TheListFollowsChangesMadeElsewhere) {
  const Text a = textFromUtf8("甲"), b = textFromUtf8("乙"), c = textFromUtf8("丙");
  chosen = song("甲.mp3");
  click("按钮14");
  click("按钮14");
  settle();
  EXPECT_EQ(listed(), (std::vector<Text>{a, a})) << "its own add was taken for news";

  SendMessageW(list, LB_SETCURSEL, 1, 0);
  const PlaylistFile elsewhere(file->iniPath());
  ASSERT_TRUE(elsewhere.add(b, song("乙.mp3")));
  EXPECT_EQ(listedOnceSettled({a, b}), (std::vector<Text>{a, b}));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "the selected name is selected again";
  ASSERT_TRUE(elsewhere.remove(a));
  EXPECT_EQ(listedOnceSettled({b}), std::vector<Text>{b});
  // Written in place by an editor, not replaced.
  ByteSet old = readWholeFile(file->iniPath());
  const Text line = c + "=C:\\c.mp3\r\n";
  old.insert(old.end(), line.begin(), line.end());
  HANDLE edited = CreateFileW(wideFromUtf8(file->iniPath()).c_str(), GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(edited, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(edited, old.data(), static_cast<DWORD>(old.size()), &written, nullptr);
  CloseHandle(edited);
  EXPECT_EQ(listedOnceSettled({b, c}), (std::vector<Text>{b, c}));
}

TEST_F(PanelTest, TheListFollowsAFileMadeElsewhereInAFolderThatWasNotThere) {
  panel.reset();
  file = std::make_unique<PlaylistFile>(folder + "\\还没有\\music.ini");
  panel = std::make_unique<PlaylistPanel>(*window, *file, player, [this] { return chosen; });
  panel->fillAtStartup();
  const Text b = textFromUtf8("乙");
  ASSERT_TRUE(PlaylistFile(file->iniPath()).add(b, song("乙.mp3")));
  EXPECT_EQ(listedOnceSettled({b}), std::vector<Text>{b});
}

// Another window's change that this one's own add overtakes, before the
// watch has told of it: the add finds a file it has not seen, and the list
// is read afresh.
TEST_F(PanelTest, AnAddRightAfterAChangeElsewhereStillListsThatChange) {
  panel->fillAtStartup();
  const Text a = textFromUtf8("甲"), b = textFromUtf8("乙");
  ASSERT_TRUE(PlaylistFile(file->iniPath()).add(b, song("乙.mp3")));
  chosen = song("甲.mp3");
  click("按钮14");  // no messages between the two writes
  EXPECT_EQ(listedOnceSettled({b, a}), (std::vector<Text>{b, a}));
}

}  // namespace
}  // namespace ravelko
