// A writer killed at any moment leaves music.ini holding the old playlist or
// the new one, whole. The writer is a child process that adds and removes
// one entry forever, killed at random moments spread over its cycle; the
// platforms start and kill it their own way (fork and SIGKILL,
// CreateProcessW and TerminateProcess), the rounds and the check are here.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "playlist/playlist_file.h"

namespace ravelko::testing {

// The child's work: tells it is ready (ready()), then adds and removes the
// one extra entry of the playlist at ini until it is killed.
[[noreturn]] void addAndRemoveForever(const std::string& ini, const std::function<void()>& ready);

// Starts a writer on ini (addAndRemoveForever), waits until it is ready,
// lets it run for delay, kills it and waits for its end.
using KillWriter = std::function<void(const std::string& ini, std::chrono::microseconds delay)>;

// Rounds of killWriter against a large playlist, at most 500 and for at
// most duration: every kill leaves the old bytes or the new ones, and both
// occur (or the kills never hit a write in progress).
void expectKilledWritersLeaveWholeFiles(const KillWriter& killWriter,
                                        std::chrono::seconds duration);

}  // namespace ravelko::testing
