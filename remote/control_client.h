// A command's side of the control socket: one request, one reply, within a
// time limit. Runs before anything else in the process (no Qt), and never
// waits longer than its limit, whatever the board does.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "remote/control_paths.h"
#include "remote/control_protocol.h"

namespace ravelko {

struct ControlReply {
  enum class Status {
    Ok,        // the board did it; lines holds any listing
    Error,     // the board answered an error; message holds it
    NoBoard,   // nothing listens at the socket (none there, or a crashed board's)
    NoAnswer,  // a board is there but gave no whole answer in time; message says what
    Refused,   // the socket's owner is another user; nothing was sent
  };
  Status status = Status::NoAnswer;
  std::vector<std::string> lines;
  std::string message;
};

// Connects, sends the request and reads the reply, all within timeout.
ControlReply sendControlRequest(const ControlPaths& paths, const ControlRequest& request,
                                std::chrono::milliseconds timeout);

}  // namespace ravelko
