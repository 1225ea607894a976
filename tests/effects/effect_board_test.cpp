// Every cell of the board, clicked with the mouse, makes exactly its call.
#include "effects/effect_board.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "app/main_window_loader.h"
#include "platform/encoding.h"
#include "tests/support/recording_player.h"
#include "tests/support/x11_window_state.h"

namespace ravelko {
namespace {

// Written from the published cell table, not from the program's own.
struct Row {
  // The row and column fields are 1-based: the position check below subtracts 1 from each, so cell
  // (1, 1) sits at the grid's origin.
  int row, column;
  const char* control;
  const char* caption;
  const char* call;  // "play:<path>", "pause", "pin:1", "pin:0"
};
// There are seven rows of seven columns, 49 cells in all. Every cell expects exactly one call.
// Forty-six cells play a clip from /srv/rk. Row 7 ends with the pause cell and the two pin cells.
const Row kCells[] = {
    {1, 1, "按钮_播放", "手枪声音", "play:/srv/rk/手枪声音.mp3"},
    {1, 2, "按钮_播放87", "Belmor笑", "play:/srv/rk/Belmor笑声.mp3"},
    {1, 3, "按钮_播放36", "女人叫声", "play:/srv/rk/女人呻吟声.mp3"},
    {1, 4, "按钮_播放44", "亲嘴声", "play:/srv/rk/亲嘴声(敷衍).mp3"},
    {1, 5, "按钮_播放28", "亲嘴声女", "play:/srv/rk/亲嘴声(女).mp3"},
    {1, 6, "按钮_播放24", "乌鸦飞过", "play:/srv/rk/乌鸦飞过.mp3"},
    {1, 7, "按钮_播放20", "群众笑声", "play:/srv/rk/群众笑声.mp3"},
    {2, 1, "按钮_播放40", "群斗剑击", "play:/srv/rk/群斗剑击.mp3"},
    {2, 2, "按钮_播放18", "救护车", "play:/srv/rk/救护车.mp3"},
    {2, 3, "按钮_播放19", "敲钟声", "play:/srv/rk/敲钟声.mp3"},
    {2, 4, "按钮_播放15", "敲锣声音", "play:/srv/rk/敲锣声音.mp3"},
    {2, 5, "按钮_播放11", "男人咳嗽", "play:/srv/rk/男人咳嗽声.mp3"},
    {2, 6, "按钮_播放3", "开枪", "play:/srv/rk/开枪.mp3"},
    {2, 7, "按钮_播放23", "轻微掌声", "play:/srv/rk/轻微掌声.mp3"},
    {3, 1, "按钮_播放66", "神经热线", "play:/srv/rk/精神病热线.mp3"},
    {3, 2, "按钮_播放52", "贱笑", "play:/srv/rk/贱笑.mp3"},
    {3, 3, "按钮_播放86", "给枪上膛", "play:/srv/rk/给枪上膛.mp3"},
    {3, 4, "按钮_播放68", "鬼叫声男", "play:/srv/rk/鬼叫声(男).mp3"},
    {3, 5, "按钮_播放67", "鼓声", "play:/srv/rk/鼓声.mp3"},
    {3, 6, "按钮_播放71", "狗叫", "play:/srv/rk/狗叫.mp3"},
    {3, 7, "按钮_播放69", "激烈掌声", "play:/srv/rk/激烈掌声.mp3"},
    {4, 1, "按钮_播放89", "非诚勿扰", "play:/srv/rk/非诚勿扰亮灯.mp3"},
    {4, 2, "按钮_播放91", "打架现场", "play:/srv/rk/打架现场声音.mp3"},
    {4, 3, "按钮_播放61", "打呼噜", "play:/srv/rk/打呼噜.mp3"},
    {4, 4, "按钮_播放64", "鞭打男人", "play:/srv/rk/鞭打男人.mp3"},
    {4, 5, "按钮_播放63", "婴儿笑声", "play:/srv/rk/婴儿笑声.mp3"},
    {4, 6, "按钮_播放75", "直升飞机", "play:/srv/rk/直升飞机.mp3"},
    {4, 7, "按钮_播放10", "尖叫声", "play:/srv/rk/尖叫声.mp3"},
    {5, 1, "按钮_播放92", "搓碟", "play:/srv/rk/搓碟.mp3"},
    {5, 2, "按钮_播放65", "做人厚道", "play:/srv/rk/做人要厚道点.mp3"},
    {5, 3, "按钮_播放72", "砸玻璃", "play:/srv/rk/砸玻璃声音.mp3"},
    {5, 4, "按钮_播放60", "英文正数", "play:/srv/rk/英文正数.mp3"},
    {5, 5, "按钮_播放59", "鄙视声音", "play:/srv/rk/鄙视声音.mp3"},
    {5, 6, "按钮_播放79", "打饱嗝声", "play:/srv/rk/打饱嗝声.mp3"},
    {5, 7, "按钮_播放88", "欢呼掌声", "play:/srv/rk/欢呼掌声.mp3"},
    {6, 1, "按钮_播放14", "哈欠声", "play:/srv/rk/哈欠声.mp3"},
    {6, 2, "按钮_播放16", "鬼叫声女", "play:/srv/rk/鬼叫声(女).mp3"},
    {6, 3, "按钮_播放57", "机枪扫射", "play:/srv/rk/机枪扫射.mp3"},
    {6, 4, "按钮_播放56", "新闻联播", "play:/srv/rk/新闻联播.mp3"},
    {6, 5, "按钮_播放55", "心跳声", "play:/srv/rk/心跳声.mp3"},
    {6, 6, "按钮_播放81", "邪恶的笑", "play:/srv/rk/邪恶的笑.mp3"},
    {6, 7, "按钮_播放84", "恐怖笛声", "play:/srv/rk/恐怖笛声.mp3"},
    {7, 1, "按钮_播放50", "小孩叫声", "play:/srv/rk/小孩叫声.mp3"},
    {7, 2, "按钮_播放49", "小孩哭声", "play:/srv/rk/小孩哭声.mp3"},
    {7, 3, "按钮_播放53", "惊呼声", "play:/srv/rk/惊呼声.mp3"},
    {7, 4, "按钮3", "版权", "play:/srv/rk/版权.mp3"},
    {7, 5, "按钮4", "暂停", "pause"},
    {7, 6, "按钮_播放85", "置顶", "pin:1"},
    {7, 7, "按钮_播放51", "取消置顶", "pin:0"},
};

// Each test gets a freshly built main window and its own RecordingPlayer, so calls recorded in one
// test never reach another.
class Board : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before its body runs, so no test body ever sees a null
    // window.
    window = buildCarriedMainWindow();
    ASSERT_NE(window, nullptr);
  }
  // The control name is converted with textFromUtf8 before the window lookup. The lookup can
  // return null, so each caller asserts on the result before using it.
  QPushButton* button(const char* name) {
    return window->controlAs<QPushButton>(textFromUtf8(name));
  }
  std::unique_ptr<MainWindow> window;
  RecordingPlayer player;
};

TEST_F(Board, EachCellMakesExactlyTheCallOfItsRow) {
  std::string folder = "/srv/rk";
  // The folder lambda captures `folder` by reference. The pin callback writes "pin:1" or "pin:0"
  // into player.calls, so pin cells are checked in the same recording as play and pause cells.
  EffectBoard board(*window, player, [&] { return folder; },
                    [&](bool on) { player.calls.push_back(on ? "pin:1" : "pin:0"); });
  // complete() is checked before the window is shown. A failure names the table, but the loop
  // still runs so that each missing control is reported under its own trace.
  EXPECT_TRUE(board.complete()) << "a cell of the table has no button of the window";
  window->showCentred();
  // The window must be exposed before the loop, or QTest::mouseClick would reach a button that is
  // not yet on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  for (const Row& row : kCells) {
    SCOPED_TRACE(row.control);
    QPushButton* b = button(row.control);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text().toStdString(), row.caption);
    // The grid starts at (8, 40) and steps 72 pixels across and 40 down. Row 2, column 3 lands at
    // x = 8 + 72*2 = 152 and y = 40 + 40*1 = 80.
    EXPECT_EQ(b->pos(), QPoint(8 + 72 * (row.column - 1), 40 + 40 * (row.row - 1)));
    // The calls are cleared before each click, so comparing with a one-element vector proves
    // exactly one call and nothing extra.
    player.calls.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(player.calls, std::vector<std::string>{row.call});
    // A key or a command does exactly what the click does.
    player.calls.clear();
    // board.click takes the same {row, column} address as the table and must reproduce the mouse
    // click's single call.
    board.click({row.row, row.column});
    EXPECT_EQ(player.calls, std::vector<std::string>{row.call});
  }
}

TEST_F(Board, ProgramInTheRootFolderJoinsToOneSeparator) {
  // An empty folder string must still give an absolute path. The 按钮_播放72 cell (row 5, column 3)
  // joins to "/砸玻璃声音.mp3", with one separator and no doubled slash.
  EffectBoard board(*window, player, [] { return std::string(); }, [](bool) {});
  QTest::mouseClick(button("按钮_播放72"), Qt::LeftButton);
  EXPECT_EQ(player.calls, std::vector<std::string>{"play:/砸玻璃声音.mp3"});
}

TEST_F(Board, PlaceholderPagesDoNothing) {
  EffectBoard board(*window, player, [] { return std::string("/x"); }, [](bool) {});
  // None of these control names appear in kCells. A programmatic click() needs no shown window,
  // and the check after the loop expects no call from any of them.
  for (const char* name : {"按钮_播放187", "按钮_播放235", "按钮8", "按钮11"}) {
    QPushButton* b = button(name);
    ASSERT_NE(b, nullptr) << name;
    b->click();
  }
  EXPECT_TRUE(player.calls.empty());
}

// hasAbove reads the window's _NET_WM_STATE list through netWmState. It is true only if
// _NET_WM_STATE_ABOVE is in that list.
bool hasAbove(QWidget* w) {
  auto state = netWmState(w);
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
}

TEST_F(Board, PinningIsAnAssignmentAndNeverMovesOrActivates) {
  EffectBoard board(*window, player);
  // Another window holds the focus throughout.
  QWidget other;
  other.setWindowTitle(QStringLiteral("other"));
  other.resize(200, 100);
  window->showCentred();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  // The 200 ms pause lets the window manager finish placing both windows before the geometry is
  // captured as the reference for every step.
  QTest::qWait(200);
  const QRect before = window->frameGeometry();

  struct Step {
    const char* button;
    bool above;
  };
  // Pressing 置顶 twice and 取消置顶 twice checks that each press sets a state rather than toggling it.
  // A toggle would fail on the second press of either button.
  for (Step step : {Step{"置顶", true}, Step{"置顶", true}, Step{"取消置顶", false},
                    Step{"取消置顶", false}, Step{"置顶", true}}) {
    SCOPED_TRACE(step.button);
    // 按钮_播放85 is the 置顶 cell (7, 6) and 按钮_播放51 is the 取消置顶 cell (7, 7) in the table above.
    const char* name = std::string(step.button) == "置顶" ? "按钮_播放85" : "按钮_播放51";
    QTest::mouseClick(button(name), Qt::LeftButton);
    // isAlwaysOnTop is checked at once. The X11 property is polled for up to 2000 ms because the
    // window manager applies it asynchronously.
    EXPECT_EQ(window->isAlwaysOnTop(), step.above);
    EXPECT_TRUE(QTest::qWaitFor([&] { return hasAbove(window.get()) == step.above; }, 2000));
    QTest::qWait(100);
    // Every step must leave the frame geometry, the active window and visibility exactly as they
    // were before the first press.
    EXPECT_EQ(window->frameGeometry(), before);
    EXPECT_EQ(QApplication::activeWindow(), &other);
    EXPECT_TRUE(window->isVisible());
  }
  // This board was given no pin callback, so the pin presses must record no call on the player.
  EXPECT_TRUE(player.calls.empty());
}

}  // namespace
}  // namespace ravelko
