// One connection to the sound server for the program's own bookkeeping
// (devices, the chat microphone's modules), with the client library's event
// thread. The GUI thread only ever takes the event loop's lock for a moment
// to ask for something; the asking and answering happen on the event
// thread. A dropped connection is made afresh a second later, so a server
// that comes back is found again. Why it is not the clips' connection:
// audio/pulse/pulse_context.h.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <vector>

#include "audio/pulse/pulse_loop_lock.h"

namespace ravelko {

class PulseSession {
 public:
  // What uses the connection. Every call comes on the event thread with the
  // loop's lock held, and must not wait.
  class Part {
   public:
    virtual ~Part() = default;
    // The connection is ready (again): the server's state is to be read afresh.
    virtual void connected(pa_context* context) = 0;
    // The connection is gone; every operation in flight is dropped unanswered.
    virtual void disconnected() = 0;
    // Something changed on the server (sink, source or server facility).
    virtual void changed(pa_context* context, pa_subscription_event_type_t type) = 0;
  };

  PulseSession();
  PulseSession(const PulseSession&) = delete;
  PulseSession& operator=(const PulseSession&) = delete;
  // Stops, as stop() does.
  ~PulseSession();

  // Parts are told in the order they were added. REQUIRES: before start().
  void add(Part* part) { parts_.push_back(part); }

  // Starts the event thread and the first connect; returns at once.
  void start();
  // Drops the connection and joins the event thread; no Part is called after.
  void stop();

  // Holds the loop's lock for the scope; the event thread holds it only while
  // it handles an event, so taking it never waits on the server.
  class SCOPED_CAPABILITY Lock {
   public:
    explicit Lock(const PulseSession& session) ACQUIRE(session.loopLock_)
        : guard_(session.loopLock_) {}
    ~Lock() RELEASE() {}
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    PulseLoopGuard guard_;
  };

  PulseLoopLock& loopLock() const RETURN_CAPABILITY(loopLock_) { return loopLock_; }

  // The ready connection, or null.
  pa_context* context() const REQUIRES(loopLock_) { return ready_ ? context_ : nullptr; }

  // Waits, the lock held (and released while asleep), until done() is true
  // or limit has passed; parts wake the wait through wake(). Returns done().
  // REQUIRES: started, and not on the event thread.
  bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
      REQUIRES(loopLock_);
  // Wakes waitUntil.
  void wake() REQUIRES(loopLock_);

 private:
  static void onState(pa_context* context, void* self);
  static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t, void* self);
  static void onRetry(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  void connect() REQUIRES(loopLock_);
  // Arms the one retry timer, unless it is armed already.
  void retryLater() REQUIRES(loopLock_);
  void dropContext() REQUIRES(loopLock_);

  pa_threaded_mainloop* const loop_;
  mutable PulseLoopLock loopLock_{loop_};
  std::vector<Part*> parts_;
  bool running_ = false;
  pa_context* context_ GUARDED_BY(loopLock_) = nullptr;
  bool ready_ GUARDED_BY(loopLock_) = false;
  pa_time_event* retry_ GUARDED_BY(loopLock_) = nullptr;
};

}  // namespace ravelko
