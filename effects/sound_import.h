// Taking a host's own sound onto a cell, as one job on a worker thread:
// decode the whole file, check it, measure its loudness, copy it into the
// program's sounds folder and write the cell's new sound into board.ini.
// Every step that can fail comes before the write, so a failure leaves the
// cell and board.ini exactly as they were.
#pragma once

#include <atomic>
#include <string>

#include "audio/decode/whole_clip.h"
#include "board/board_file.h"
#include "board/cell_customisation.h"
#include "board/sound_library.h"

namespace ravelko {

struct SoundImportOutcome {
  enum class Step { kDone, kDecode, kCopy, kStore };
  Step failedAt = Step::kDone;
  ClipError clipError = ClipError::kNone;        // when failedAt is kDecode
  ImportResult copy;                             // when failedAt is kCopy
  BoardWrite write = BoardWrite::written;        // when failedAt is kStore
  double gainDb = 0.0;                           // the gain stored, when done
  bool ok() const { return failedAt == Step::kDone; }
};

// Waits on the file system and decodes a whole file: a worker's job only.
// stop (the program is ending) ends it early, as a decode failure.
// *stamps, when given, receives board.ini as the write found and left it.
SoundImportOutcome importSound(const std::string& source, CellAddress cell, const BoardFile& board,
                               const SoundLibrary& sounds, const std::atomic<bool>& stop,
                               UpdateStamps* stamps = nullptr);

}  // namespace ravelko
