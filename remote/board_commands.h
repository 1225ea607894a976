// What a command may do to the board: the calls a click on a cell makes,
// and raising the window. Handed to the control server by whoever built the
// board, so the server knows nothing of widgets and a test can stand in.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ravelko {

// One cell of the first page as the host sees it now. Text is UTF-8.
struct BoardCell {
  int row = 0, column = 0;  // from 1
  std::string caption;
  std::string hotkey;  // Qt's portable key text ("Ctrl+Alt+F5"), or empty
};

// Each is called on the GUI thread only.
struct BoardCommands {
  std::function<std::vector<BoardCell>()> cells;   // the 49 cells, row by row
  std::function<void(int row, int column)> click;  // exactly what a click on that cell does
  std::function<void()> pause;                     // exactly what a click on 暂停 does
  std::function<void()> raise;                     // shows, raises and activates the window
};

}  // namespace ravelko
