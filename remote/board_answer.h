// What the running board answers to one request: the reply's lines, ending
// in "ok" or "error MESSAGE" (control_protocol.h). The same on every
// platform, whatever carries the lines.
#pragma once

#include <string>

#include "remote/board_commands.h"
#include "remote/control_protocol.h"

namespace ravelko {

// Carries the request out on board. REQUIRES: the GUI thread.
std::string answerRequest(const ControlRequest& request, const BoardCommands& board);

}  // namespace ravelko
