#include "effects/board_on_disk.h"

namespace ravelko {
namespace {
constexpr std::chrono::seconds kFreshCopyGrace{30};
}  // namespace

BoardOnDisk readBoardOnDisk(const BoardFile& file) {
  BoardOnDisk reading;
  reading.cells = file.readAll(&reading.stamp);
  for (const auto& [cell, own] : reading.cells) {
    if (own.sound && !soundIsPresent(*own.sound)) reading.missing.insert(cell);
  }
  return reading;
}

BoardOnDisk readAfterChange(const BoardFile& file, const SoundLibrary& sounds) {
  BoardOnDisk reading = readBoardOnDisk(file);
  // A copy another board has just made and not yet written into board.ini
  // (a write waits at most BoardFile::kLockWait) is spared.
  sounds.removeUnused(soundsInUse(reading.cells), kFreshCopyGrace);
  return reading;
}

}  // namespace ravelko
