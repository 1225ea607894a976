// The 49 cells of the first page and their actions: play a clip, pause, pin
// the window, release it. A clip cell plays its shipped clip from the
// program's folder unless the host gave it a sound of their own; any cell
// may wear a caption of the host's.
#pragma once

#include <QString>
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
#include "ui/main_window.h"
#include "ui/wrapping_button.h"

namespace ravelko {

// GUI thread only. window and player must outlive the board.
class EffectBoard {
 public:
  // runDirectory gives the program's folder as the file system names it,
  // with no trailing separator (asked at each click of a shipped clip; the
  // real one is cached); pin receives true for "置顶", false for "取消置顶".
  // Nothing is tested before a call.
  EffectBoard(MainWindow& window, ClipPlayer& player, std::function<std::string()> runDirectory,
              std::function<void(bool)> pin);
  // The same with the program's real folder and window pinning.
  EffectBoard(MainWindow& window, ClipPlayer& player);
  EffectBoard(const EffectBoard&) = delete;
  EffectBoard& operator=(const EffectBoard&) = delete;

  // Whether every cell found its button and took its click (false is a fault
  // of the program's own tables, said on standard error).
  bool complete() const { return complete_; }

  // The cell whose button widget is, if it is one of the board's.
  std::optional<CellAddress> cellOf(const QWidget* widget) const;
  CellAction action(CellAddress cell) const;
  WrappingButton* button(CellAddress cell) const;  // null when !complete()
  // The caption the cell shows now, and the one it was shipped with.
  QString caption(CellAddress cell) const;
  QString shippedCaption(CellAddress cell) const;

  // Does exactly what a click on the cell does (for keys and commands).
  void click(CellAddress cell);

  // Shows the host's changes: every cell not in board is the shipped one.
  // A cell in missing has a sound of the host's that is gone: it plays its
  // shipped clip, its caption dimmed so the host sees it.
  void show(const BoardCustomisation& board, const std::set<CellAddress>& missing);

 private:
  struct Cell {
    const EffectCell* shipped = nullptr;
    WrappingButton* button = nullptr;
    QString shippedCaption;
    CellSound sound;
  };
  Cell& at(CellAddress cell);
  const Cell& at(CellAddress cell) const;
  void bindCell(Cell& cell, MainWindow& window);

  ClipPlayer& player_;
  std::function<std::string()> runDirectory_;
  std::function<void(bool)> pin_;
  std::array<Cell, kBoardRows * kBoardColumns> cells_;
  bool complete_ = true;
};

}  // namespace ravelko
