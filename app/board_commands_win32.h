// The command line for the running board on Windows ("ravelko --play 5,3",
// "--pause", "--list"): the command travels to the board's window as one
// request line in WM_COPYDATA, and the board sends its reply lines back to
// the command's own message-only window the same way, before the first
// message returns. Either side answers only a window of the same user.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "remote/board_commands.h"

namespace ravelko {

// The first step of main: a command given on the command line is carried
// out and its exit status returned (0 done; 1 no board, or it refused or did
// not answer; 2 bad arguments); nothing when the board is to run.
std::optional<int> runCommandLine();

// The board's side: answers a WM_COPYDATA request from sender with board.
// Returns TRUE when it was a request it answered. GUI thread only.
LRESULT answerCommand(HWND board, HWND sender, const COPYDATASTRUCT& data,
                      const BoardCommands& commands);

}  // namespace ravelko
