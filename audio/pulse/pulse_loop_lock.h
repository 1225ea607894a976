// The lock of a libpulse threaded event loop as a capability the
// thread-safety analysis knows (platform/thread_annotations.h), so that
// "under the loop lock" is checked by the compiler: members are marked
// GUARDED_BY it and functions REQUIRES it.
//
// The event thread holds the lock whenever it runs a callback or a posted
// task, which the analysis cannot see: such code says so with assertHeld().
#pragma once

#include <pulse/thread-mainloop.h>

#include "platform/thread_annotations.h"

namespace ravelko {

class CAPABILITY("sound-server loop lock") PulseLoopLock {
 public:
  // A loop that could not be made (null) is never locked.
  explicit PulseLoopLock(pa_threaded_mainloop* loop) : loop_(loop) {}
  PulseLoopLock(const PulseLoopLock&) = delete;
  PulseLoopLock& operator=(const PulseLoopLock&) = delete;

  void lock() ACQUIRE() {
    if (loop_ != nullptr) pa_threaded_mainloop_lock(loop_);
  }
  void unlock() RELEASE() {
    if (loop_ != nullptr) pa_threaded_mainloop_unlock(loop_);
  }
  // Sleeps until the loop is signalled; the lock is let go meanwhile and
  // held again on return.
  void wait() REQUIRES(this) { pa_threaded_mainloop_wait(loop_); }
  // The caller holds the lock without having taken it here: it runs on
  // the event thread, or the event thread is not running and the loop is
  // the caller's alone.
  void assertHeld() const ASSERT_CAPABILITY(this) {}

 private:
  pa_threaded_mainloop* const loop_;
};

// Holds a loop's lock for its scope.
class SCOPED_CAPABILITY PulseLoopGuard {
 public:
  explicit PulseLoopGuard(PulseLoopLock& lock) ACQUIRE(lock) : lock_(lock) { lock_.lock(); }
  ~PulseLoopGuard() RELEASE() { lock_.unlock(); }
  PulseLoopGuard(const PulseLoopGuard&) = delete;
  PulseLoopGuard& operator=(const PulseLoopGuard&) = delete;

 private:
  PulseLoopLock& lock_;
};

}  // namespace ravelko
