// The first step of main(): answers the command line before anything else
// is loaded (no Qt, no skin, no sound). A command goes to the board already
// running in this session and the process ends; a plain start either takes
// the session's control socket for the board it is about to run, or, when
// another board holds it, raises that board and ends.
#pragma once

#include <optional>

#include "remote/control_listener.h"

namespace ravelko {

struct BoardStart {
  std::optional<int> exitStatus;            // set: nothing more to do, exit with it
  std::optional<ControlListener> listener;  // the control socket, when this board holds it
};

// Exit statuses: 0 done; 1 no board, or the board refused or did not answer
// (said on standard error); 2 bad arguments (with the usage). A board that
// cannot have a control socket (no XDG_RUNTIME_DIR, an unsafe folder) runs
// without one, and says so.
BoardStart startFromCommandLine(int argc, const char* const* argv);

}  // namespace ravelko
