/*
 * Holds the shipped board as a fixed table in grid order, so an entry's position is its cell: each
 * board pairs entry i with the cell at row-major index i.
 */
#include "effects/cell_table.h"

namespace ravelko {

// In grid order. Caption and file name differ in a dozen cells (the window
// description holds the captions); the file names stand here exactly as the
// clips are named on disk. The parentheses in file names are ASCII.
const std::array<EffectCell, 49>& effectCells() {
  using enum CellAction;
  // Built once, on the first call; the reference, and pointers to its entries, stay valid for the
  // rest of the program. The first 46 entries play clips. The last three pause, pin and release
  // the window and have a null clip, which EffectBoard reads only for Clip cells.
  static const std::array<EffectCell, 49> cells{{
      {"按钮_播放", Clip, "/手枪声音.mp3"},
      {"按钮_播放87", Clip, "/Belmor笑声.mp3"},
      {"按钮_播放36", Clip, "/女人呻吟声.mp3"},
      {"按钮_播放44", Clip, "/亲嘴声(敷衍).mp3"},
      {"按钮_播放28", Clip, "/亲嘴声(女).mp3"},
      {"按钮_播放24", Clip, "/乌鸦飞过.mp3"},
      {"按钮_播放20", Clip, "/群众笑声.mp3"},
      {"按钮_播放40", Clip, "/群斗剑击.mp3"},
      {"按钮_播放18", Clip, "/救护车.mp3"},
      {"按钮_播放19", Clip, "/敲钟声.mp3"},
      {"按钮_播放15", Clip, "/敲锣声音.mp3"},
      {"按钮_播放11", Clip, "/男人咳嗽声.mp3"},
      {"按钮_播放3", Clip, "/开枪.mp3"},
      {"按钮_播放23", Clip, "/轻微掌声.mp3"},
      {"按钮_播放66", Clip, "/精神病热线.mp3"},
      {"按钮_播放52", Clip, "/贱笑.mp3"},
      {"按钮_播放86", Clip, "/给枪上膛.mp3"},
      {"按钮_播放68", Clip, "/鬼叫声(男).mp3"},
      {"按钮_播放67", Clip, "/鼓声.mp3"},
      {"按钮_播放71", Clip, "/狗叫.mp3"},
      {"按钮_播放69", Clip, "/激烈掌声.mp3"},
      {"按钮_播放89", Clip, "/非诚勿扰亮灯.mp3"},
      {"按钮_播放91", Clip, "/打架现场声音.mp3"},
      {"按钮_播放61", Clip, "/打呼噜.mp3"},
      {"按钮_播放64", Clip, "/鞭打男人.mp3"},
      {"按钮_播放63", Clip, "/婴儿笑声.mp3"},
      {"按钮_播放75", Clip, "/直升飞机.mp3"},
      {"按钮_播放10", Clip, "/尖叫声.mp3"},
      {"按钮_播放92", Clip, "/搓碟.mp3"},
      {"按钮_播放65", Clip, "/做人要厚道点.mp3"},
      {"按钮_播放72", Clip, "/砸玻璃声音.mp3"},
      {"按钮_播放60", Clip, "/英文正数.mp3"},
      {"按钮_播放59", Clip, "/鄙视声音.mp3"},
      {"按钮_播放79", Clip, "/打饱嗝声.mp3"},
      {"按钮_播放88", Clip, "/欢呼掌声.mp3"},
      {"按钮_播放14", Clip, "/哈欠声.mp3"},
      {"按钮_播放16", Clip, "/鬼叫声(女).mp3"},
      {"按钮_播放57", Clip, "/机枪扫射.mp3"},
      {"按钮_播放56", Clip, "/新闻联播.mp3"},
      {"按钮_播放55", Clip, "/心跳声.mp3"},
      {"按钮_播放81", Clip, "/邪恶的笑.mp3"},
      {"按钮_播放84", Clip, "/恐怖笛声.mp3"},
      {"按钮_播放50", Clip, "/小孩叫声.mp3"},
      {"按钮_播放49", Clip, "/小孩哭声.mp3"},
      {"按钮_播放53", Clip, "/惊呼声.mp3"},
      {"按钮3", Clip, "/版权.mp3"},
      {"按钮4", Pause, nullptr},
      {"按钮_播放85", PinOn, nullptr},
      {"按钮_播放51", PinOff, nullptr},
  }};
  // The control name ties an entry to its button, but its index ties it to the cell address used
  // by board.ini and the keys. Moving an entry therefore moves its button's settings to another
  // cell.
  return cells;
}

}  // namespace ravelko
