// The 49 cells of the first page and their actions on Windows: play a clip,
// pause, pin the window, release it. A clip cell plays its shipped clip from
// the program's folder unless the host gave it a sound of their own; any
// cell may wear a caption of the host's.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "audio/clip_player.h"
#include "board/cell_customisation.h"
#include "effects/cell_click.h"
#include "effects/cell_table.h"
#include "platform/text.h"
#include "ui/main_window_win32.h"

namespace ravelko {

// GUI thread only. window and player must outlive the board.
class EffectBoard {
 public:
  // runDirectory gives the program's folder as the file system names it
  // (UTF-8), with no trailing separator (asked at each click of a shipped
  // clip); pin receives true for "置顶", false for "取消置顶". Nothing is
  // tested before a call.
  EffectBoard(MainWindow& window, ClipPlayer& player, std::function<std::string()> runDirectory,
              std::function<void(bool)> pin);
  // The same with the program's real folder and window pinning.
  EffectBoard(MainWindow& window, ClipPlayer& player);
  EffectBoard(const EffectBoard&) = delete;
  EffectBoard& operator=(const EffectBoard&) = delete;

  // Whether every cell found its button and took its click.
  bool complete() const { return complete_; }
  CellAction action(CellAddress cell) const;
  HWND button(CellAddress cell) const;
  // The cell whose button is window, if it is one.
  std::optional<CellAddress> cellOf(HWND window) const;
  // The caption the cell's button shows now.
  std::wstring caption(CellAddress cell) const;

  // Does exactly what a click on the cell does (for keys and commands).
  void click(CellAddress cell);

  // Shows the host's changes: every cell not in board is the shipped one.
  // A cell in missing has a sound of the host's that is gone: it plays its
  // shipped clip.
  void show(const BoardCustomisation& board, const std::set<CellAddress>& missing);

 private:
  struct Cell {
    const EffectCell* shipped = nullptr;
    HWND button = nullptr;
    std::wstring shippedCaption;
    CellSound sound;
  };
  void bindCell(Cell& cell, MainWindow& window);
  void act(const Cell& cell);

  ClipPlayer& player_;
  std::function<std::string()> runDirectory_;
  std::function<void(bool)> pin_;
  std::array<Cell, kBoardRows * kBoardColumns> cells_;
  bool complete_ = true;
};

}  // namespace ravelko
