// The effect board on the Windows window, clicked through its real buttons.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/clip_player.h"
#include "effects/effect_board_win32.h"
#include "platform/encoding.h"
#include "platform/wide_text.h"
#include "ui/window_builder_win32.h"
#include "ui/window_description.h"

namespace ravelko {
namespace {

// Keeps paths and gains in separate lists and only counts pauses, so each test can check one of
// them.
struct RecordingPlayer final : ClipPlayer {
  void play(const std::string& path, double gainDb) override {
    played.push_back(path);
    gains.push_back(gainDb);
  }
  void pause() override { ++pauses; }
  std::vector<std::string> played;
  std::vector<double> gains;
  int pauses = 0;
};

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Builds the real main window from its description, with a 4×4 bitmap and 96 DPI, so the board
    // works on real buttons.
    window = buildMainWindow(mainWindowDescription(), CreateBitmap(4, 4, 1, 32, nullptr),
                             GetModuleHandleW(nullptr), 96);
    ASSERT_NE(window, nullptr);
    // The program's folder is "C:", so a shipped clip's path becomes "C:\" plus its file name;
    // each pin callback is recorded in order.
    board = std::make_unique<EffectBoard>(
        *window, player, [] { return std::string("C:"); }, [this](bool on) { pins.push_back(on); });
  }

  void click(const char* button) {
    // BM_CLICK makes the button run its own click, as the user's would; the control is looked up
    // by its name.
    SendMessageW(window->control(textFromUtf8(button)), BM_CLICK, 0, 0);
  }

  std::unique_ptr<MainWindow> window;
  RecordingPlayer player;
  std::vector<bool> pins;
  std::unique_ptr<EffectBoard> board;
};

TEST_F(BoardTest, EveryCellFindsItsButton) { EXPECT_TRUE(board->complete()); }

TEST_F(BoardTest, ClipCellsPlayTheirFileFromTheProgramsFolder) {
  // Examples from the cell table: caption and file name differ, ASCII
  // parentheses, and a folder at a drive's root.
  click("按钮_播放72");
  click("按钮_播放36");
  click("按钮_播放68");
  EXPECT_EQ(player.played, (std::vector<std::string>{"C:\\砸玻璃声音.mp3", "C:\\女人呻吟声.mp3",
                                                     "C:\\鬼叫声(男).mp3"}));
}

TEST_F(BoardTest, PauseAndPinCellsDoTheirOneThing) {
  click("按钮4");
  click("按钮_播放85");
  // Clicking the same pin cell twice records true twice, so it is not a toggle.
  click("按钮_播放85");
  click("按钮_播放51");
  EXPECT_EQ(player.pauses, 1);
  EXPECT_EQ(pins, (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(player.played.empty());
}

TEST_F(BoardTest, TheHostsCaptionAndSoundShowUntilTheyAreGone) {
  BoardCustomisation own;
  // Cell {5, 3} is the one behind 按钮_播放72, whose caption is checked below; its gain of -3.5 dB
  // goes to the player.
  own[{5, 3}] = CellCustomisation{"C:\\sounds\\mine.wav", "我的", -3.5, std::nullopt};
  own[{1, 1}] = CellCustomisation{"C:\\sounds\\gone.wav", std::nullopt, std::nullopt, std::nullopt};
  // {1, 1} is passed as gone, so its own sound is dropped and the shipped clip plays at gain 0.
  board->show(own, {{1, 1}});
  HWND glass = window->control(textFromUtf8("按钮_播放72"));
  wchar_t caption[32];
  GetWindowTextW(glass, caption, 32);
  EXPECT_EQ(std::wstring(caption), L"我的");
  click("按钮_播放72");
  click("按钮_播放");  // its own sound is gone: the shipped clip plays
  EXPECT_EQ(player.played, (std::vector<std::string>{"C:\\sounds\\mine.wav", "C:\\手枪声音.mp3"}));
  EXPECT_EQ(player.gains, (std::vector<double>{-3.5, 0.0}));

  // Empty customisations bring back the shipped captions.
  board->show({}, {});  // back to the shipped board
  GetWindowTextW(glass, caption, 32);
  EXPECT_EQ(std::wstring(caption), L"砸玻璃");
}

}  // namespace
}  // namespace ravelko
