#include "effects/board_on_disk.h"

#include "board/sound_library.h"

namespace ravelko {

BoardOnDisk readBoardOnDisk(const BoardFile& file) {
  BoardOnDisk reading;
  reading.cells = file.readAll(&reading.stamp);
  for (const auto& [cell, own] : reading.cells) {
    if (own.sound && !soundIsPresent(*own.sound)) reading.missing.insert(cell);
  }
  return reading;
}

}  // namespace ravelko
