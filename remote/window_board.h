// The board's commands as the real window does them: a cell's command is
// dispatched to the handler its button's click runs.
#pragma once

#include <functional>
#include <string>

#include "remote/board_commands.h"
#include "ui/main_window.h"

namespace ravelko {

// A cell's hotkey in Qt's portable key text, or empty; row and column from 1.
using CellHotkey = std::function<std::string(int row, int column)>;

// Captions are read from the buttons when asked, so a caption the host
// changed is the one listed and matched: the button's text up to its first
// line break (a second line may show other things, such as the hotkey).
// hotkey may be empty: no cell has one.
// REQUIRES: window outlives the commands.
BoardCommands windowBoardCommands(MainWindow& window, CellHotkey hotkey = {});

}  // namespace ravelko
