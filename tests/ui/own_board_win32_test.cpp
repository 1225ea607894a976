// The host's own board on the Windows window: a sound dropped on a cell,
// the cell menu's changes written into board.ini by the board's worker and
// shown on the buttons, and board.ini changed by another process followed.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/clip_player.h"
#include "effects/effect_board_win32.h"
#include "effects/hotkey_dialog_win32.h"
#include "effects/own_board_win32.h"
#include "platform/encoding.h"
#include "platform/wide_text.h"
#include "tests/board/scratch_folder.h"
#include "tests/effects/sine_wav.h"
#include "ui/window_builder_win32.h"
#include "ui/window_description.h"

namespace ravelko {
namespace {

using testing::exists;
using testing::namesIn;
using testing::readBytes;
using testing::ScratchFolder;
using testing::sineWav;
using testing::writeBytes;

// Reads a file's bytes, giving an empty string when the read fails.
std::string contentOf(const std::string& utf8Path) { return readBytes(utf8Path).value_or(""); }

// Records the path and gain of each play, in order, so a test can check what a click played. pause
// does nothing.
struct RecordingPlayer final : ClipPlayer {
  void play(const std::string& path, double gainDb) override {
    played.push_back(path);
    gains.push_back(gainDb);
  }
  void pause() override {}
  std::vector<std::string> played;
  std::vector<double> gains;
};

// What Windows hands a window that files are dropped on: their wide paths
// after a DROPFILES header, at a point of the window's client area.
HDROP dropOf(const std::vector<std::string>& files, POINT at) {
  std::wstring names;
  // Each path ends with its own null character.
  for (const std::string& file : files) names += wideFromUtf8(file) + L'\0';
  // A second null character ends the list, as DROPFILES requires.
  names += L'\0';
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  // GMEM_ZEROINIT leaves the header fields that are not set below at zero.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  // pFiles is the offset from the start of the header to the list of names.
  header->pFiles = sizeof(DROPFILES);
  header->pt = at;
  header->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// Builds the window at 96 dpi with a 4 x 4 bitmap and puts an EffectBoard over it that plays
// through the recording player. An OwnBoard with the scratch ini and sounds paths sits over both.
// Messages the OwnBoard tells are collected, and files dropped on the window go to
// OwnBoard::dropped together with the control under the drop point. start must be followed by
// settle before any test acts.
class OwnBoardWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    window = buildMainWindow(mainWindowDescription(), CreateBitmap(4, 4, 1, 32, nullptr),
                             GetModuleHandleW(nullptr), 96);
    ASSERT_NE(window, nullptr);
    board = std::make_unique<EffectBoard>(*window, player, [] { return std::string("C:"); }, [](bool) {});
    own = std::make_unique<OwnBoard>(*board, *window, [] { return std::nullopt; }, ini, sounds);
    own->onTell([this](const std::string& message) { told.push_back(message); });
    window->onDropFiles([this](HWND under, const std::vector<std::string>& files) {
      own->dropped(under, files);
    });
    own->start();
    ASSERT_TRUE(settle());
  }

  // Runs the window's messages until the board has shown every result.
  bool settle() {
    return until([this] { return own->pending() == 0; });
  }
  template <typename Done>
  bool until(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
      if (done()) return true;
      Sleep(10);
    }
    return false;
  }

  HWND button(const char* name) { return window->control(textFromUtf8(name)); }
  // Dereferences the optional, so the named control must be a board cell.
  CellAddress cellOf(const char* name) { return *board->cellOf(button(name)); }

  void dropOn(HWND target, const std::vector<std::string>& files) {
    RECT place;
    GetWindowRect(target, &place);
    // Takes the centre of the target in screen coordinates and converts it to the main window's
    // client area, where the drop header's point belongs.
    POINT centre{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
    ScreenToClient(window->handle(), &centre);
    SendMessageW(window->handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(dropOf(files, centre)), 0);
  }

  std::wstring captionOf(const char* name) {
    // Reads at most 63 characters plus the terminator, so longer captions would be cut.
    wchar_t text[64] = {};
    GetWindowTextW(button(name), text, 64);
    return text;
  }

  // folder is declared before ini and sounds because members are initialised in declaration order
  // and both paths are built from it.
  ScratchFolder folder{"自己的板-"};
  const std::string ini = folder / "配置\\board.ini";
  const std::string sounds = folder / "配置\\sounds";
  std::unique_ptr<MainWindow> window;
  // player and window are declared before board and own, so they are destroyed after the objects
  // that hold references to them.
  RecordingPlayer player;
  std::unique_ptr<EffectBoard> board;
  std::unique_ptr<OwnBoard> own;
  std::vector<std::string> told;
};

TEST_F(OwnBoardWin32Test, ASoundDroppedOnAClipCellIsTakenAndPlayedFromItsCopy) {
  const std::string tone = folder / "我的 掌声.wav";
  writeBytes(tone, sineWav(440, 1.0, 0.25));
  dropOn(button("按钮_播放72"), {tone});
  ASSERT_TRUE(settle());
  // gtest evaluates the streamed message only on failure, so told.front() is reached only when
  // told is not empty.
  EXPECT_TRUE(told.empty()) << told.front();
  const auto& own_cells = own->current();
  const auto found = own_cells.find(cellOf("按钮_播放72"));
  ASSERT_NE(found, own_cells.end());
  ASSERT_TRUE(found->second.sound && found->second.gainDb);
  EXPECT_NE(*found->second.sound, tone);  // the copy, not the original
  EXPECT_EQ(contentOf(*found->second.sound), contentOf(tone));
  EXPECT_NE(contentOf(ini).find("sound="), std::string::npos);
  // Deleting the original before the click shows that the player is handed the kept copy.
  std::filesystem::remove(testing::pathFromUtf8(tone));
  SendMessageW(button("按钮_播放72"), BM_CLICK, 0, 0);
  ASSERT_EQ(player.played.size(), 1u);
  EXPECT_EQ(player.played[0], *found->second.sound);
  EXPECT_DOUBLE_EQ(player.gains[0], *found->second.gainDb);
}

TEST_F(OwnBoardWin32Test, DropsThatAreNotOneSoundOnAClipCellChangeNothing) {
  const std::string tone = folder / "tone.wav";
  const std::string notes = folder / "notes.mp3";
  writeBytes(tone, sineWav(440, 1.0, 0.25));
  writeBytes(notes, "only text\n");
  // None of the first three drops is one file on a clip cell, so all three are ignored without any
  // message.
  dropOn(button("按钮_播放72"), {tone, tone});  // two files
  dropOn(button("按钮4"), {tone});              // the pause cell
  dropOn(button("列表框1"), {tone});            // the playlist
  ASSERT_TRUE(settle());
  EXPECT_TRUE(told.empty());
  EXPECT_TRUE(own->current().empty());
  // The file is named .mp3 but holds text. It is refused with one message, and no copy is left in
  // the sounds folder.
  dropOn(button("按钮_播放72"), {notes});  // no sound: said, and nothing kept
  ASSERT_TRUE(settle());
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FALSE(told[0].empty());
  EXPECT_TRUE(own->current().empty());
  EXPECT_TRUE(namesIn(sounds).empty());
}

TEST_F(OwnBoardWin32Test, CaptionKeyAndRestoreAreWrittenAndShown) {
  const CellAddress cell = cellOf("按钮_播放72");
  const std::wstring shipped = captionOf("按钮_播放72");
  // Leading and trailing spaces, the ideographic U+3000 included, are removed before the caption
  // is stored and shown.
  own->setCaption(cell, L"\u3000 我的掌声 ");  // trimmed, the ideographic space too
  own->setHotkey(cell, "Ctrl+Alt+K");
  ASSERT_TRUE(settle());
  EXPECT_EQ(captionOf("按钮_播放72"), L"我的掌声");
  EXPECT_NE(contentOf(ini).find("caption=我的掌声"), std::string::npos) << contentOf(ini);
  EXPECT_EQ(own->current().at(cell).hotkey, "Ctrl+Alt+K");

  // restore brings back the shipped caption but keeps the hotkey. Clearing the hotkey afterwards
  // leaves the cell with nothing set, and such a cell drops out of current().
  own->restore(cell);  // the caption goes, the key stays
  ASSERT_TRUE(settle());
  EXPECT_EQ(captionOf("按钮_播放72"), shipped);
  EXPECT_EQ(own->current().at(cell).hotkey, "Ctrl+Alt+K");
  own->setHotkey(cell, std::nullopt);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(own->current().empty());
  EXPECT_TRUE(told.empty());
}

TEST_F(OwnBoardWin32Test, ABoardIniWrittenByAnotherProgramIsShown) {
  const CellAddress cell = cellOf("按钮_播放72");
  // Writes a section named [row,column] for the cell, followed by a caption line.
  const std::string text = "[" + std::to_string(cell.row) + "," + std::to_string(cell.column) +
                           "]\ncaption=别人改的\n";
  const std::string fresh = folder / "board.ini.new";
  writeBytes(fresh, text);
  // The 配置 folder may not exist yet; the move onto board.ini needs it.
  std::filesystem::create_directories(testing::pathFromUtf8(ini).parent_path());
  // Writing the text to a sibling file and then moving it into place replaces board.ini in one
  // step.
  ASSERT_TRUE(MoveFileExW(wideFromUtf8(fresh).c_str(), wideFromUtf8(ini).c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(until([this] { return captionOf("按钮_播放72") == L"别人改的"; }));
}

// addCellItems reports which kind of cell the control is and appends that kind's items. A clip
// cell gets four, the pause cell three, and the playlist none. Each menu is destroyed after its
// case.
TEST_F(OwnBoardWin32Test, TheCellMenuOffersTheCellsItems) {
  const struct {
    const char* control;
    OwnBoard::CellItems items;
    int count;
  } cases[] = {
      {"按钮_播放72", OwnBoard::CellItems::kClipCell, 4},
      {"按钮4", OwnBoard::CellItems::kActionCell, 3},  // pause: no sound to replace
      {"列表框1", OwnBoard::CellItems::kNone, 0},
  };
  for (const auto& c : cases) {
    HMENU menu = CreatePopupMenu();
    EXPECT_EQ(own->addCellItems(button(c.control), menu, 100), c.items) << c.control;
    EXPECT_EQ(GetMenuItemCount(menu), c.count) << c.control;
    DestroyMenu(menu);
  }
}

// A pressed key is recorded only when board.ini can keep it. Plain letters, a modifier going down
// alone, and keys without a board.ini name give nothing.
TEST(HotkeyDialogWin32, RecordsTheKeysBoardIniCanKeep) {
  const struct {
    UINT modifiers, key;
    std::optional<std::string> recorded;
  } cases[] = {
      {MOD_CONTROL | MOD_ALT, 'K', "Ctrl+Alt+K"},
      {0, VK_F7, "F7"},
      {MOD_WIN, '3', "Meta+3"},
      {0, 'K', std::nullopt},               // a plain letter
      {MOD_CONTROL, VK_CONTROL, std::nullopt},  // a modifier going down alone
      {MOD_ALT, VK_OEM_1, std::nullopt},    // a key board.ini has no name for
  };
  for (const auto& c : cases) EXPECT_EQ(recordedKey(c.modifiers, c.key), c.recorded) << c.key;
}

}  // namespace
}  // namespace ravelko
