/*
 * Builds the fixed description of the one window from helpers and tables: window controls, then
 * page 1's labels and its 7 by 7 effect grid, then pages 2 to 5, each a 7 by 7 grid named by
 * placeholderButtonName. The order in which rows are pushed into controls is the stacking order
 * the builder keeps, so every window control comes before any page control, and within each
 * container the top control comes first. mainWindowDescription builds the result once, and
 * isUsableDescription is the check the builder runs before creating anything.
 */
#include "ui/window_description.h"

#include <set>
#include <string>

#include "platform/encoding.h"

namespace ravelko {
namespace {

// Colours are 0x00BBGGRR, so the low byte is red and bits 16 to 23 are blue.
constexpr std::uint32_t kRed = 0x000000FF;
constexpr std::uint32_t kBlue = 0x00FF0000;
constexpr std::uint32_t kWhite = 0x00FFFFFF;
// Must equal the number of page titles pushed in makeDescription, or isUsableDescription rejects
// the grid buttons on pages past that count.
constexpr int kGridPages = 5;
constexpr int kGridSize = 7;

Text t(const char* utf8) { return textFromUtf8(utf8); }

// Lives on the window and takes a tab stop by default; a caller that wants the button on a page
// sets c.page afterwards, as addFirstPage does.
ControlDescription button(const char* name, int x, int y, int w, int h, const char* text,
                          unsigned events, bool visible = true) {
  ControlDescription c{ControlKind::Button, t(name), kOnWindow, x, y, w, h, t(text)};
  c.tabStop = true;
  c.visible = visible;
  c.events = events;
  return c;
}

ControlDescription transparentLabel(const char* name, int page, int x, int y, int w, int h,
                                    const char* text, std::uint32_t colour, int fontPixels,
                                    Pointer pointer, unsigned events) {
  ControlDescription c{ControlKind::TransparentLabel, t(name), page, x, y, w, h, t(text)};
  c.textColour = colour;
  c.fontPixels = fontPixels;
  c.pointer = pointer;
  c.events = events;
  return c;
}

// Top of the window's stack first. The tab control goes last so it lies beneath everything,
// including the picture box, which spans y 0 to 200 and so covers the tab control's first 24
// pixels (the tab control starts at 176).
void addWindowControls(std::vector<ControlDescription>& out) {
  ControlDescription label{ControlKind::Label, t("标签1"), kOnWindow, 24, 512, 152, 24,
                           t("  音效调试  ：联系\r\n")};
  out.push_back(label);
  out.push_back(button("按钮19", 304, 512, 72, 24, "客服QQ", kClicked));
  out.push_back(button("按钮18", 200, 512, 72, 24, "客服QQ", kClicked));
  out.push_back(transparentLabel("透明标签2", kOnWindow, 672, 176, 112, 24, "双击文件名字播放",
                                 kRed, 0, Pointer::Arrow, kLeftReleased));
  out.push_back(transparentLabel("透明标签1", kOnWindow, 520, 168, 144, 40,
                                 "自定义添加MP3格式的文件", kRed, 0, Pointer::Arrow, kNoEvent));
  ControlDescription picture{ControlKind::PictureBox, t("图片框1"), kOnWindow, 0, 0, 770, 200, {}};
  picture.pointer = Pointer::PointingHand;
  picture.events = kLeftPressed;
  out.push_back(picture);
  out.push_back(button("按钮17", 408, 512, 80, 24, "淘宝店铺", kClicked));
  out.push_back(button("按钮16", 688, 512, 56, 24, "删除", kClicked));
  out.push_back(button("按钮15", 624, 512, 56, 24, "暂停", kClicked));
  out.push_back(button("按钮14", 560, 512, 56, 24, "添加", kClicked));
  // Hidden; the builder creates no window for this kind and only records it.
  ControlDescription dialog{ControlKind::CommonDialog, t("通用对话框1"), kOnWindow, 528, 408, 26, 26, {}};
  dialog.visible = false;
  out.push_back(dialog);
  ControlDescription list{ControlKind::ListBox, t("列表框1"), kOnWindow, 544, 200, 216, 304, {}};
  list.textColour = kBlue;
  list.backColour = kWhite;
  list.fontPixels = 16;
  list.tabStop = true;
  list.events = kDoubleClicked;
  out.push_back(list);
  out.push_back(button("按钮13", 176, 632, 72, 32, "客服QQ", kClicked, false));
  out.push_back(button("按钮2", 96, 656, 72, 32, "客服QQ", kClicked, false));
  out.push_back(button("按钮1", 16, 632, 72, 32, "客服QQ", kClicked, false));
  out.push_back({ControlKind::TabControl, t("高级选择夹1"), kOnWindow, 8, 176, 520, 328, {}});
}

// Cells are 64 by 32 on a 72 by 40 pitch, which leaves 8-pixel gaps. Column 7 starts at x 440 and
// row 7 at y 280, so the grid ends at 312, inside the 328-high tab control.
int gridX(int column) { return 8 + 72 * (column - 1); }
int gridY(int row) { return 40 + 40 * (row - 1); }

// The effect board's buttons, in grid order. What each one does is the
// board's business; the window knows only its name and caption. The names
// follow no order of the grid.
struct FirstPageButton {
  const char* name;
  const char* caption;
};
// Indexed [row - 1][column - 1], matching the loops in addFirstPage.
constexpr FirstPageButton kFirstPage[kGridSize][kGridSize] = {
    {{"按钮_播放", "手枪声音"}, {"按钮_播放87", "Belmor笑"}, {"按钮_播放36", "女人叫声"},
     {"按钮_播放44", "亲嘴声"}, {"按钮_播放28", "亲嘴声女"}, {"按钮_播放24", "乌鸦飞过"},
     {"按钮_播放20", "群众笑声"}},
    {{"按钮_播放40", "群斗剑击"}, {"按钮_播放18", "救护车"}, {"按钮_播放19", "敲钟声"},
     {"按钮_播放15", "敲锣声音"}, {"按钮_播放11", "男人咳嗽"}, {"按钮_播放3", "开枪"},
     {"按钮_播放23", "轻微掌声"}},
    {{"按钮_播放66", "神经热线"}, {"按钮_播放52", "贱笑"}, {"按钮_播放86", "给枪上膛"},
     {"按钮_播放68", "鬼叫声男"}, {"按钮_播放67", "鼓声"}, {"按钮_播放71", "狗叫"},
     {"按钮_播放69", "激烈掌声"}},
    {{"按钮_播放89", "非诚勿扰"}, {"按钮_播放91", "打架现场"}, {"按钮_播放61", "打呼噜"},
     {"按钮_播放64", "鞭打男人"}, {"按钮_播放63", "婴儿笑声"}, {"按钮_播放75", "直升飞机"},
     {"按钮_播放10", "尖叫声"}},
    {{"按钮_播放92", "搓碟"}, {"按钮_播放65", "做人厚道"}, {"按钮_播放72", "砸玻璃"},
     {"按钮_播放60", "英文正数"}, {"按钮_播放59", "鄙视声音"}, {"按钮_播放79", "打饱嗝声"},
     {"按钮_播放88", "欢呼掌声"}},
    {{"按钮_播放14", "哈欠声"}, {"按钮_播放16", "鬼叫声女"}, {"按钮_播放57", "机枪扫射"},
     {"按钮_播放56", "新闻联播"}, {"按钮_播放55", "心跳声"}, {"按钮_播放81", "邪恶的笑"},
     {"按钮_播放84", "恐怖笛声"}},
    {{"按钮_播放50", "小孩叫声"}, {"按钮_播放49", "小孩哭声"}, {"按钮_播放53", "惊呼声"},
     {"按钮3", "版权"}, {"按钮4", "暂停"}, {"按钮_播放85", "置顶"}, {"按钮_播放51", "取消置顶"}},
};

void addFirstPage(std::vector<ControlDescription>& out) {
  out.push_back(transparentLabel("透明标签6", 1, 376, 0, 64, 24, "进入淘宝", kRed, 15,
                                 Pointer::PointingHand, kLeftPressed));
  out.push_back(transparentLabel("透明标签5", 1, 448, 0, 64, 24, "进入拍拍", kRed, 15,
                                 Pointer::PointingHand, kLeftPressed));
  out.push_back(transparentLabel("透明标签4", 1, 304, 0, 64, 24, "进入淘宝", kRed, 15,
                                 Pointer::PointingHand, kLeftPressed));
  out.push_back(transparentLabel("透明标签3", 1, 72, 0, 216, 24, "购买设备送音频Korvani电音软件",
                                 kBlue, 15, Pointer::Arrow, kNoEvent));
  // The labels above are pushed first, so they top page 1's stack; they sit in y 0 to 24, above
  // the grid's first row at 40.
  for (int row = 1; row <= kGridSize; ++row) {
    for (int column = 1; column <= kGridSize; ++column) {
      const FirstPageButton& b = kFirstPage[row - 1][column - 1];
      ControlDescription c = button(b.name, gridX(column), gridY(row), 64, 32, b.caption, kClicked);
      c.page = 1;
      out.push_back(c);
    }
  }
}

// Pages 2 to 5 repeat one caption grid; the names follow a base per page
// plus an offset per cell.
constexpr const char* kPlaceholderCaptions[kGridSize][kGridSize] = {
    {"手枪声音", "尖叫声", "女人呻吟", "亲嘴声", "亲嘴声女", "乌鸦飞过", "群众笑声"},
    {"群斗剑击", "轻微掌声", "敲钟声", "敲锣声音", "男人咳嗽", "开枪", "救护车"},
    {"手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音"},
    {"手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音"},
    {"手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音"},
    {"手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音", "手枪声音"},
    {"手枪声音", "手枪声音", "手枪声音", "暂停", "手枪声音", "手枪声音", "按钮"},
};
constexpr int kNoOffset = -1;
// Added to the page's base to form the name's number; kNoOffset marks the two cells that take
// names from kPlainNames instead.
constexpr int kPlaceholderOffsets[kGridSize][kGridSize] = {
    {46, 35, 15, 7, 23, 27, 31},  {11, 26, 30, 33, 36, 43, 29}, {19, 5, 22, 21, 20, 24, 39},
    {42, 44, 14, 17, 16, 28, 40}, {45, 18, 25, 13, 12, 32, 41}, {0, 1, 10, 9, 8, 34, 37},
    {3, 2, 6, kNoOffset, 4, 38, kNoOffset},
};
// Indexed by page, so entries 0 and 1 are unused. Offsets run 0 to 46, so the number ranges stay
// disjoint: 141 to 187, 94 to 140, 188 to 234 and 235 to 281.
constexpr int kPlaceholderBase[kGridPages + 1] = {0, 0, 141, 94, 188, 235};
// Cells (7, 4) and (7, 7) carry plain names instead.
constexpr const char* kPlainNames[kGridPages + 1][2] = {
    {}, {}, {"按钮8", "按钮7"}, {"按钮6", "按钮5"}, {"按钮10", "按钮9"}, {"按钮12", "按钮11"}};

// Unlike page 1's buttons, these handle no events, since events keeps its kNoEvent default.
void addPlaceholderPage(std::vector<ControlDescription>& out, int page) {
  for (int row = 1; row <= kGridSize; ++row) {
    for (int column = 1; column <= kGridSize; ++column) {
      ControlDescription c{ControlKind::Button, placeholderButtonName(page, row, column), page,
                           gridX(column), gridY(row), 64, 32,
                           t(kPlaceholderCaptions[row - 1][column - 1])};
      c.tabStop = true;
      out.push_back(c);
    }
  }
}

// Window controls first, then the pages in ascending order, as the header requires of controls.
WindowDescription makeDescription() {
  WindowDescription d{t("YY QT Ravelko"), 774, 585, 50, 50, {}, {}, t("Ravelko")};
  addWindowControls(d.controls);
  addFirstPage(d.controls);
  for (int page = 2; page <= kGridPages; ++page) addPlaceholderPage(d.controls, page);
  // One title per page up to kGridPages; isUsableDescription bounds every control's page by this
  // count.
  for (const char* title : {"首页", "第二页", "第三页", "第四页", "第五页"}) {
    d.pageTitles.push_back(t(title));
  }
  return d;
}

}  // namespace

// Example: page 3, cell (1, 1) has offset 46 and base 94, so the name is the prefix followed by
// 140. Page must be 2 to 5 and row and column 1 to 7; none of them is checked here.
Text placeholderButtonName(int page, int row, int column) {
  int offset = kPlaceholderOffsets[row - 1][column - 1];
  // Column 4 picks the first plain name; any other column, which can only be 7, picks the second.
  if (offset == kNoOffset) return t(kPlainNames[page][column == 4 ? 0 : 1]);
  return t("按钮_播放") + std::to_string(kPlaceholderBase[page] + offset);
}

const WindowDescription& mainWindowDescription() {
  // A function-local static is initialised on first call only, and C++ makes that initialisation
  // thread-safe.
  static const WindowDescription description = makeDescription();
  return description;
}

bool isUsableDescription(const WindowDescription& description) {
  // Text needs an ordering to sit in std::set; insert returns false in second for a repeated name,
  // which rejects the description.
  std::set<Text> names;
  int pages = static_cast<int>(description.pageTitles.size());
  for (const ControlDescription& c : description.controls) {
    if (c.name.empty() || !names.insert(c.name).second) return false;
    // kOnWindow is 0, so valid pages run from 0 to the number of page titles.
    if (c.page < kOnWindow || c.page > pages) return false;
    if (c.width <= 0 || c.height <= 0) return false;
  }
  // An empty control list is rejected even when both outer sizes are positive.
  return !description.controls.empty() && description.outerWidth > 0 &&
         description.outerHeight > 0;
}

}  // namespace ravelko
