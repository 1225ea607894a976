// What a click on a board cell does, whichever window system draws its
// button: the two boards keep their buttons, this keeps their sense.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "audio/clip_player.h"
#include "board/cell_customisation.h"
#include "effects/cell_table.h"

namespace ravelko {

// What a cell plays and how loud. Paths are UTF-8, as the file system names
// them, from the table and board.ini to the player.
struct CellSound {
  std::string shippedClip;  // the table's name, joined to the program's folder at a click
  std::optional<std::string> ownSound;  // the host's copy, when it has one that is there
  double gainDb = 0.0;                  // the host's sound's loudness correction

  // Takes the host's sound for a cell of this action: only clip cells play
  // one, and a sound that is gone leaves the shipped clip playing.
  void take(CellAction action, const CellCustomisation& own, bool gone);
};

// Does exactly what a click on a cell of this action does. runDirectory is
// asked at each click of a shipped clip; pin receives true for "置顶",
// false for "取消置顶".
void clickCell(CellAction action, const CellSound& sound, ClipPlayer& player,
               const std::function<std::string()>& runDirectory,
               const std::function<void(bool)>& pin);

}  // namespace ravelko
