// What the host is told, in their language, when a change to the board
// cannot be made: what was wrong and what to do about it. Free of any
// toolkit, so each platform's window shows the same words.
#pragma once

#include <string>

#include "board/board_file.h"
#include "effects/sound_import.h"

namespace ravelko {

// The message for an import that failed (outcome.ok() is false), UTF-8;
// soundsFolder (UTF-8) is named where it is the cause.
std::string importFailureMessage(const SoundImportOutcome& outcome,
                                 const std::string& soundsFolder);

// The message for a change of board.ini that was not written, UTF-8; empty
// for a write that was made.
std::string boardWriteMessage(BoardWrite write);

}  // namespace ravelko
