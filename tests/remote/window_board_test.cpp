// The board's commands on the real window: a cell's command makes the call
// its click makes, and captions are read as the buttons show them now.
#include "remote/window_board.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include "app/main_window_loader.h"
#include "platform/encoding.h"
#include "effects/effect_board.h"
#include "tests/support/recording_player.h"

namespace ravelko {
namespace {

class WindowBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    window = buildCarriedMainWindow();
    ASSERT_NE(window, nullptr);
    board = std::make_unique<EffectBoard>(
        *window, player, [] { return std::string("/srv/rk"); },
        [this](bool on) { player.calls.push_back(on ? "pin:1" : "pin:0"); });
  }
  std::unique_ptr<MainWindow> window;
  RecordingPlayer player;
  std::unique_ptr<EffectBoard> board;
};

TEST_F(WindowBoard, ACellsCommandMakesTheCallOfItsClick) {
  const BoardCommands board = windowBoardCommands(*window);
  // Cells and calls as the published board has them.
  const struct {
    int row, column;
    const char* call;
  } cells[] = {
      {1, 1, "play:/srv/rk/手枪声音.mp3"},
      {3, 4, "play:/srv/rk/鬼叫声(男).mp3"},
      {5, 3, "play:/srv/rk/砸玻璃声音.mp3"},
      {7, 4, "play:/srv/rk/版权.mp3"},
      {7, 5, "pause"},
      {7, 6, "pin:1"},
      {7, 7, "pin:0"},
  };
  for (const auto& cell : cells) {
    player.calls.clear();
    board.click(cell.row, cell.column);
    EXPECT_EQ(player.calls, std::vector<std::string>{cell.call}) << cell.row << "," << cell.column;
  }
  player.calls.clear();
  board.pause();
  EXPECT_EQ(player.calls, std::vector<std::string>{"pause"});
  player.calls.clear();
  for (auto [row, column] : {std::pair{0, 1}, {1, 0}, {8, 1}, {1, 8}}) board.click(row, column);
  EXPECT_TRUE(player.calls.empty());
}

TEST_F(WindowBoard, CaptionsAreTheButtonsFirstLinesAsShownNow) {
  BoardCommands board = windowBoardCommands(*window, [](int row, int column) {
    return row == 2 && column == 2 ? std::string("Ctrl+Alt+F5") : std::string();
  });
  std::vector<BoardCell> cells = board.cells();
  ASSERT_EQ(cells.size(), 49u);
  EXPECT_EQ((std::tuple{cells[0].row, cells[0].column, cells[0].caption, cells[0].hotkey}),
            (std::tuple{1, 1, std::string("手枪声音"), std::string()}));
  EXPECT_EQ((std::tuple{cells[8].row, cells[8].column, cells[8].caption, cells[8].hotkey}),
            (std::tuple{2, 2, std::string("救护车"), std::string("Ctrl+Alt+F5")}));
  EXPECT_EQ(cells[46].caption, "暂停");
  EXPECT_EQ(cells[48].caption, "取消置顶");

  // The host renames a cell, and shows its hotkey on a second line.
  window->controlAs<QPushButton>(textFromUtf8("按钮_播放18"))
      ->setText(QStringLiteral("警笛\nCtrl+Alt+F5"));
  cells = board.cells();
  EXPECT_EQ(cells[8].caption, "警笛");
}

}  // namespace
}  // namespace ravelko
