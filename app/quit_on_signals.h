// SIGTERM and SIGINT end the program the way closing its window does: the
// signal handler only writes a byte to a pipe, and the message loop, woken
// by that byte, quits, so the normal exit sequence runs (the chat
// microphone's modules are unloaded, the clip stops).
#pragma once

namespace ravelko {

// REQUIRES: a QCoreApplication exists. Call once.
void quitOnTerminationSignals();

}  // namespace ravelko
