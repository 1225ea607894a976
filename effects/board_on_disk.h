// board.ini as one reading, for a window to show: the changed cells and
// which of their sounds are gone from the disk (they play the shipped clip).
#pragma once

#include <set>

#include "board/board_file.h"
#include "board/sound_library.h"
#include "board/cell_customisation.h"
#include "platform/file_io.h"

namespace ravelko {

struct BoardOnDisk {
  BoardCustomisation cells;
  std::set<CellAddress> missing;
  FileStamp stamp;  // the file as it was before the read, for a follower
};

// Waits on the file system: a worker's job.
BoardOnDisk readBoardOnDisk(const BoardFile& file);

// The reading after a change of board.ini, with the copies no cell plays
// any more removed from sounds: a worker's job, after each change.
BoardOnDisk readAfterChange(const BoardFile& file, const SoundLibrary& sounds);

}  // namespace ravelko
