/*
 * Takes each cell's key from board.ini as a hotkey of the window, with an id that stands for the
 * cell, and turns a WM_HOTKEY id back into a click on that cell. bind() always starts with
 * releaseAll(), so taken_ and refusals_ hold only the latest bind, while said_ lasts across binds.
 */
#include "effects/board_hotkeys_win32.h"

#include <cstdio>

#include "effects/hotkey_win32.h"

namespace ravelko {
namespace {
// Hotkey ids of an application lie in 0x0000..0xBFFF; one per cell.
constexpr int kFirstId = 0x100;
}  // namespace

void BoardHotkeys::bind(const BoardCustomisation& cells) {
  releaseAll();
  for (const auto& [cell, own] : cells) {
    if (!own.hotkey || !cell.valid()) continue;
    const std::optional<Win32Hotkey> key = parseHotkey(*own.hotkey);
    // Ids run row by row, one per cell: cell 1,1 gets 0x100 and cell 1,2 gets 0x101.
    const int id = kFirstId + (cell.row - 1) * kBoardColumns + (cell.column - 1);
    // MOD_NOREPEAT: a held key clicks once, as a click does.
    if (!key || !RegisterHotKey(window_, id, key->modifiers | MOD_NOREPEAT, key->key)) {
      std::fprintf(stderr, "ravelko: the key \"%s\" of cell %d,%d %s\n", own.hotkey->c_str(),
                   cell.row, cell.column, key ? "is held by another program" : "cannot be read");
      refusals_[cell] = std::wstring(L"这个快捷键现在不起作用：") +
                            (key ? L"别的程序已经占用了它" : L"读不懂这个组合键") + L"。请换一个组合键。";
      // releaseAll() does not clear said_, so the host hears of a cell's failing key only once,
      // unless the key's text changes.
      if (said_.insert({cell, *own.hotkey}).second && refused_) refused_(cell, refusals_[cell]);
      continue;
    }
    // Only ids recorded here are given back by releaseAll().
    taken_[id] = cell;
  }
}

std::wstring BoardHotkeys::refusal(CellAddress cell) const {
  const auto found = refusals_.find(cell);
  return found == refusals_.end() ? std::wstring() : found->second;
}

void BoardHotkeys::pressed(int id) {
  const auto found = taken_.find(id);
  if (found != taken_.end()) board_.click(found->second);
}

void BoardHotkeys::releaseAll() {
  for (const auto& [id, cell] : taken_) UnregisterHotKey(window_, id);
  taken_.clear();
  refusals_.clear();
}

}  // namespace ravelko
