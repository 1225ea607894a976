// COM for the thread that calls it: the sound calls come on the player's
// workers, the settings' device list on the GUI thread, and each must have
// entered COM before its first call.
#pragma once

namespace ravelko {

// Enters the multithreaded apartment on this thread once, left when the
// thread ends. False when COM cannot be used here (a thread already in a
// single-threaded apartment still can: that is true too).
bool useComOnThisThread();

}  // namespace ravelko
