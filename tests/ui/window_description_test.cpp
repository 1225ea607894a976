// The window description against the published control tables.
#include "ui/window_description.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/encoding.h"

namespace ravelko {
namespace {

struct Expected {
  const char* name;
  ControlKind kind;
  int page, x, y, w, h;
  const char* text;
  bool visible;
};

// Linear search that returns the first control with the name, or nullptr. Callers that dereference
// the result without checking it rely on the name existing.
const ControlDescription* find(const char* utf8Name) {
  for (const auto& c : mainWindowDescription().controls) {
    if (c.name == textFromUtf8(utf8Name)) return &c;
  }
  return nullptr;
}

// A control's index is its place in the stacking order, top first; -1 means the name is absent.
int stackIndex(const char* utf8Name) {
  const auto& controls = mainWindowDescription().controls;
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].name == textFromUtf8(utf8Name)) return static_cast<int>(i);
  }
  return -1;
}

TEST(WindowDescription, WindowProperties) {
  const auto& d = mainWindowDescription();
  EXPECT_EQ(utf8FromText(d.title), "YY QT Ravelko");
  EXPECT_EQ(d.outerWidth, 774);
  EXPECT_EQ(d.outerHeight, 585);
  EXPECT_EQ(d.controls.size(), 265u);
  EXPECT_TRUE(isUsableDescription(d));
  ASSERT_EQ(d.pageTitles.size(), 5u);
  const char* titles[] = {"首页", "第二页", "第三页", "第四页", "第五页"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(utf8FromText(d.pageTitles[i]), titles[i]);
  EXPECT_EQ(utf8FromText(d.pageHint), "Ravelko");
  EXPECT_EQ(d.tabStripTop, 2);
  EXPECT_EQ(d.tabStripHeight, 20);
  EXPECT_EQ(d.tabFontPixels, 19);
  EXPECT_EQ(d.tooltipDelayMs, 300);
}

// Only the first 16 entries are compared, index by index. Their order puts the banner above the
// tab control and the tab control below every other window control.
TEST(WindowDescription, WindowControlsInStackingOrder) {
  using K = ControlKind;
  // Top of the stack first.
  const Expected table[] = {
      {"标签1", K::Label, 0, 24, 512, 152, 24, "  音效调试  ：联系\r\n", true},
      {"按钮19", K::Button, 0, 304, 512, 72, 24, "客服QQ", true},
      {"按钮18", K::Button, 0, 200, 512, 72, 24, "客服QQ", true},
      {"透明标签2", K::TransparentLabel, 0, 672, 176, 112, 24, "双击文件名字播放", true},
      {"透明标签1", K::TransparentLabel, 0, 520, 168, 144, 40, "自定义添加MP3格式的文件", true},
      {"图片框1", K::PictureBox, 0, 0, 0, 770, 200, "", true},
      {"按钮17", K::Button, 0, 408, 512, 80, 24, "淘宝店铺", true},
      {"按钮16", K::Button, 0, 688, 512, 56, 24, "删除", true},
      {"按钮15", K::Button, 0, 624, 512, 56, 24, "暂停", true},
      {"按钮14", K::Button, 0, 560, 512, 56, 24, "添加", true},
      {"通用对话框1", K::CommonDialog, 0, 528, 408, 26, 26, "", false},
      {"列表框1", K::ListBox, 0, 544, 200, 216, 304, "", true},
      {"按钮13", K::Button, 0, 176, 632, 72, 32, "客服QQ", false},
      {"按钮2", K::Button, 0, 96, 656, 72, 32, "客服QQ", false},
      {"按钮1", K::Button, 0, 16, 632, 72, 32, "客服QQ", false},
      {"高级选择夹1", K::TabControl, 0, 8, 176, 520, 328, "", true},
  };
  const auto& controls = mainWindowDescription().controls;
  for (size_t i = 0; i < std::size(table); ++i) {
    const Expected& e = table[i];
    SCOPED_TRACE(e.name);
    // Stops before indexing past the end of a shorter list.
    ASSERT_LT(i, controls.size());
    const ControlDescription& c = controls[i];
    EXPECT_EQ(utf8FromText(c.name), e.name);
    EXPECT_EQ(c.kind, e.kind);
    EXPECT_EQ(c.page, e.page);
    EXPECT_EQ((std::array{c.x, c.y, c.width, c.height}), (std::array{e.x, e.y, e.w, e.h}));
    EXPECT_EQ(utf8FromText(c.text), e.text);
    EXPECT_EQ(c.visible, e.visible);
  }
}

// Colours are COLORREF values, 0x00BBGGRR: 0x00FF0000 is blue, 0x000000FF is red and 0x00FFFFFF is
// white.
TEST(WindowDescription, LooksAndFlags) {
  const auto* list = find("列表框1");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->textColour, 0x00FF0000u);
  EXPECT_EQ(list->backColour, 0x00FFFFFFu);
  EXPECT_EQ(list->fontPixels, 16);
  EXPECT_TRUE(list->tabStop);
  for (const char* red : {"透明标签1", "透明标签2", "透明标签4", "透明标签5", "透明标签6"}) {
    SCOPED_TRACE(red);
    EXPECT_EQ(find(red)->textColour, 0x000000FFu);
  }
  EXPECT_EQ(find("透明标签3")->textColour, 0x00FF0000u);
  EXPECT_EQ(find("图片框1")->pointer, Pointer::PointingHand);
  EXPECT_EQ(find("透明标签4")->pointer, Pointer::PointingHand);
  EXPECT_EQ(find("透明标签3")->pointer, Pointer::Arrow);
  EXPECT_FALSE(find("标签1")->tabStop);
  EXPECT_FALSE(find("高级选择夹1")->tabStop);
  // Every button is a tab stop, the hidden ones and the grid ones included.
  for (const auto& c : mainWindowDescription().controls) {
    if (c.kind == ControlKind::Button) {
      EXPECT_TRUE(c.tabStop) << utf8FromText(c.name);
    }
  }
}

TEST(WindowDescription, HandledEvents) {
  const std::map<std::string, unsigned> handled = {
      {"按钮14", kClicked},       {"按钮15", kClicked},       {"按钮16", kClicked},
      {"列表框1", kDoubleClicked}, {"按钮1", kClicked},        {"按钮2", kClicked},
      {"按钮17", kClicked},       {"按钮18", kClicked},       {"按钮19", kClicked},
      {"按钮13", kClicked},       {"图片框1", kLeftPressed},   {"透明标签4", kLeftPressed},
      {"透明标签5", kLeftPressed}, {"透明标签6", kLeftPressed}, {"透明标签2", kLeftReleased},
  };
  int gridButtonsWithClicks = 0;
  // Page-1 buttons must handle exactly a click, listed controls exactly their listed events, and
  // every other control nothing, so buttons on pages 2 to 5 handle no event.
  for (const auto& c : mainWindowDescription().controls) {
    std::string name = utf8FromText(c.name);
    if (c.page == 1 && c.kind == ControlKind::Button) {
      EXPECT_EQ(c.events, kClicked) << name;
      ++gridButtonsWithClicks;
    } else if (auto it = handled.find(name); it != handled.end()) {
      EXPECT_EQ(c.events, it->second) << name;
    } else {
      EXPECT_EQ(c.events, kNoEvent) << name;
    }
  }
  // 49 is the 7 x 7 grid on page 1.
  EXPECT_EQ(gridButtonsWithClicks, 49);
}

TEST(WindowDescription, FirstPageLabelsLieAboveItsButtons) {
  const Expected labels[] = {
      {"透明标签6", ControlKind::TransparentLabel, 1, 376, 0, 64, 24, "进入淘宝", true},
      {"透明标签5", ControlKind::TransparentLabel, 1, 448, 0, 64, 24, "进入拍拍", true},
      {"透明标签4", ControlKind::TransparentLabel, 1, 304, 0, 64, 24, "进入淘宝", true},
      {"透明标签3", ControlKind::TransparentLabel, 1, 72, 0, 216, 24,
       "购买设备送音频Korvani电音软件", true},
  };
  int firstButton = stackIndex("按钮_播放");
  for (size_t i = 0; i < std::size(labels); ++i) {
    const auto* c = find(labels[i].name);
    ASSERT_NE(c, nullptr) << labels[i].name;
    EXPECT_EQ((std::array{c->page, c->x, c->y, c->width, c->height}),
              (std::array{1, labels[i].x, labels[i].y, labels[i].w, labels[i].h}));
    EXPECT_EQ(utf8FromText(c->text), labels[i].text);
    EXPECT_EQ(c->fontPixels, 15);
    // A lower index stacks nearer the top, so each label lies above every grid button.
    EXPECT_LT(stackIndex(labels[i].name), firstButton);
  }
}

TEST(WindowDescription, GridCellsFollowTheFormula) {
  struct Cell {
    int page, row, column;
    const char* name;
    const char* caption;
  };
  const Cell cells[] = {
      {1, 1, 1, "按钮_播放", "手枪声音"},       {1, 5, 3, "按钮_播放72", "砸玻璃"},
      {1, 7, 5, "按钮4", "暂停"},               {1, 7, 7, "按钮_播放51", "取消置顶"},
      {2, 1, 1, "按钮_播放187", "手枪声音"},    {5, 6, 1, "按钮_播放235", "手枪声音"},
      {3, 2, 7, "按钮_播放123", "救护车"},      {4, 7, 4, "按钮10", "暂停"},
      {2, 7, 7, "按钮7", "按钮"},               {3, 7, 7, "按钮5", "按钮"},
      {4, 7, 7, "按钮9", "按钮"},               {5, 7, 7, "按钮11", "按钮"},
      {5, 1, 3, "按钮_播放250", "女人呻吟"},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.name);
    const auto* c = find(cell.name);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->page, cell.page);
    // Cells are 64 x 32 on a 72 x 40 pitch. For example, 按钮_播放72 at row 5, column 3 is at x
    // 8+144=152 and y 40+160=200, and a row-7, column-7 cell ends at (504,312), inside the 520 x
    // 328 tab control.
    EXPECT_EQ(c->x, 8 + 72 * (cell.column - 1));
    EXPECT_EQ(c->y, 40 + 40 * (cell.row - 1));
    EXPECT_EQ((std::array{c->width, c->height}), (std::array{64, 32}));
    EXPECT_EQ(utf8FromText(c->text), cell.caption);
  }
  // Index 0 stays unused: page > 0 leaves out the window's own buttons, so each of pages 1 to 5
  // must hold 49 buttons.
  int perPage[6] = {};
  for (const auto& c : mainWindowDescription().controls) {
    if (c.kind == ControlKind::Button && c.page > 0) ++perPage[c.page];
  }
  for (int page = 1; page <= 5; ++page) EXPECT_EQ(perPage[page], 49) << "page " << page;
}

TEST(WindowDescription, UnusableDescriptionsAreRefused) {
  WindowDescription duplicate = mainWindowDescription();
  // Appending a copy of the first control makes two controls share a name.
  duplicate.controls.push_back(duplicate.controls.front());
  EXPECT_FALSE(isUsableDescription(duplicate));
  WindowDescription badPage = mainWindowDescription();
  // Page 9 is outside the five pages the description has.
  badPage.controls.back().page = 9;
  EXPECT_FALSE(isUsableDescription(badPage));
  WindowDescription empty = mainWindowDescription();
  empty.controls.clear();
  EXPECT_FALSE(isUsableDescription(empty));
}

}  // namespace
}  // namespace ravelko
