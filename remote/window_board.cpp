/*
 * Builds the BoardCommands of a live MainWindow. click and pause go through the same dispatch a
 * button click makes, listing reads each button's current caption, and raise brings the window
 * forward. Every lambda captures the window by reference.
 */
#include "remote/window_board.h"

#include <QAbstractButton>

#include "effects/cell_table.h"
#include "platform/encoding.h"
#include "remote/control_protocol.h"

namespace ravelko {
namespace {

// Cells are stored row-major: row 2, column 3 is index (1*7+2) = 9. Nothing here checks the range;
// click checks it before calling, and cells loops only over 1..kGridSize.
Text controlOf(int row, int column) {
  return textFromUtf8(
      effectCells()[static_cast<std::size_t>((row - 1) * kGridSize + column - 1)].control);
}

// Returns the first cell whose action is Pause, or an empty Text when there is none.
Text pauseControl() {
  for (const EffectCell& cell : effectCells()) {
    if (cell.action == CellAction::Pause) return textFromUtf8(cell.control);
  }
  return {};
}

std::string captionOf(const MainWindow& window, int row, int column) {
  const auto* button = window.controlAs<QAbstractButton>(controlOf(row, column));
  if (button == nullptr) return {};
  return button->text().section(QLatin1Char('\n'), 0, 0).toStdString();
}

void raiseWindow(MainWindow& window) {
  // Clears only the minimized flag, so a maximized or fullscreen state survives the show.
  window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

BoardCommands windowBoardCommands(MainWindow& window, CellHotkey hotkey) {
  BoardCommands commands;
  commands.cells = [&window, hotkey] {
    std::vector<BoardCell> cells;
    for (int row = 1; row <= kGridSize; ++row) {
      for (int column = 1; column <= kGridSize; ++column) {
        cells.push_back({row, column, captionOf(window, row, column),
                         hotkey ? hotkey(row, column) : std::string()});
      }
    }
    return cells;
  };
  commands.click = [&window](int row, int column) {
    if (row < 1 || row > kGridSize || column < 1 || column > kGridSize) return;
    window.dispatch(controlOf(row, column), kClicked);
  };
  // The pause control is looked up once, when the commands are built, and not on each call.
  commands.pause = [&window, pause = pauseControl()] { window.dispatch(pause, kClicked); };
  commands.raise = [&window] { raiseWindow(window); };
  return commands;
}

}  // namespace ravelko
