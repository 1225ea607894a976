// What the host is told, in their language, when a change to the board
// cannot be made: what was wrong and what to do about it.
#pragma once

#include <QString>

#include "board/board_file.h"
#include "effects/sound_import.h"

namespace ravelko {

// The message for an import that failed (outcome.ok() is false).
QString importFailureMessage(const SoundImportOutcome& outcome, const QString& soundsFolder);

// The message for a change of board.ini that was not written.
QString boardWriteMessage(BoardWrite write);

}  // namespace ravelko
