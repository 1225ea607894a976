// The board's keys from any window on Windows: each cell's key in board.ini
// taken with RegisterHotKey for the window, and a press doing exactly what a
// click on the cell does. A key that cannot be read or that another program
// holds acts nowhere (said on standard error). GUI thread only.
#pragma once

#include <windows.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "board/cell_customisation.h"
#include "effects/effect_board_win32.h"

namespace ravelko {

class BoardHotkeys {
 public:
  // window receives WM_HOTKEY and hands it to pressed(). board must
  // outlive this object.
  BoardHotkeys(HWND window, EffectBoard& board) : window_(window), board_(board) {}
  ~BoardHotkeys() { releaseAll(); }
  BoardHotkeys(const BoardHotkeys&) = delete;
  BoardHotkeys& operator=(const BoardHotkeys&) = delete;

  // Takes the keys of cells, giving back those taken before.
  void bind(const BoardCustomisation& cells);
  // A WM_HOTKEY with that id: clicks its cell.
  void pressed(int id);
  // Gives every key back until the next bind.
  void releaseAll();

  // Why the cell's key acts nowhere, for the host; empty when it acts or
  // the cell has none.
  std::wstring refusal(CellAddress cell) const;
  // Called once for each key that a bind could not take, with the refusal.
  void onRefused(std::function<void(CellAddress, const std::wstring&)> refused) {
    refused_ = std::move(refused);
  }

 private:
  HWND window_;
  EffectBoard& board_;
  std::map<int, CellAddress> taken_;  // hotkey id -> cell
  std::map<CellAddress, std::wstring> refusals_;  // cell -> why its key acts nowhere
  std::set<std::pair<CellAddress, std::string>> said_;  // keys the host was told of
  std::function<void(CellAddress, const std::wstring&)> refused_;
};

}  // namespace ravelko
