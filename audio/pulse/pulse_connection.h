// One connection to the sound server (PulseAudio client API, served by
// PulseAudio and PipeWire alike) with its event thread, shared by every
// output of a factory: the context, made afresh whenever the server drops
// it, and the playback streams kept ready between clips.
//
// Threading protocol of the sound output (this file and pulse_output.cpp):
//
//  1. The event thread is libpulse's threaded loop. It runs every libpulse
//     callback and every posted task, always holding the loop lock. It is
//     started by start() and joined by the destructor, which runs on
//     whichever thread lets go of the connection last (never the event
//     thread: posted tasks and callbacks hold no reference to it).
//  2. A clip's worker takes the loop lock only around calls that return
//     without an answer from the server (making a context or a stream,
//     write, cork, flush, drain requests). For anything the server must
//     answer it sleeps in pa_threaded_mainloop_wait, which lets go of the
//     lock, until a callback, a timer, or a posted task signals the loop.
//  3. Every other thread (the GUI thread's pause and reset, an output being
//     destroyed) never takes the loop lock: it posts a task (post()) that
//     the event thread runs soon under the lock. A worker about to lend a
//     stream runs the posted tasks first (runPosted()), so a reset posted
//     before a play has given its stream back before the next clip asks.
//  4. Every member GUARDED_BY the loop lock is touched by the event thread
//     or by a worker holding the lock, and by nothing else (checked by
//     Clang's -Wthread-safety: pulse_loop_lock.h).
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/pulse/pulse_loop_lock.h"
#include "audio/pulse/pulse_stream_pool.h"
#include "audio/sound_route.h"
#include "platform/mutex.h"

struct pa_context;
struct pa_io_event;
struct pa_threaded_mainloop;
struct pa_time_event;
struct pa_mainloop_api;

namespace ravelko {

using SteadyTime = std::chrono::steady_clock::time_point;

class PulseConnection {
 public:
  explicit PulseConnection(std::shared_ptr<const SoundRouting> routing);
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;
  ~PulseConnection();

  // Starts the event thread and the first connect. Any thread; returns at
  // once (the connect itself runs on the event thread). False when there
  // is no event loop.
  bool start();

  pa_threaded_mainloop* loop() const { return loop_; }
  PulseLoopLock& loopLock() const RETURN_CAPABILITY(loopLock_) { return loopLock_; }

  // Runs task on the event thread, under the loop lock, soon. Any thread;
  // never waits for the loop lock.
  void post(std::function<void()> task) EXCLUDES(postedMutex_);

  // The rest: under the loop lock.

  // Runs the tasks posted so far.
  void runPosted() REQUIRES(loopLock_) EXCLUDES(postedMutex_);
  // The context when it is ready, else null. Begins a connect when none is
  // under way.
  pa_context* readyContext() REQUIRES(loopLock_);
  // True while a connect is under way (a wait for it is worth its time).
  bool connecting() const REQUIRES(loopLock_);
  // Asks the server for an answer unless one asked at or after `since` is
  // already on its way; answeredSince tells when it has come. The answer
  // proves the server was running after `since`.
  void ping(SteadyTime since) REQUIRES(loopLock_);
  bool answeredSince(SteadyTime since) const REQUIRES(loopLock_) { return since <= answeredAsOf_; }
  // A timer that signals the loop at `when`; free it with freeTimer.
  pa_time_event* wakeAt(SteadyTime when) REQUIRES(loopLock_);
  void freeTimer(pa_time_event* timer) REQUIRES(loopLock_);

  PulseStreamPool& pool() REQUIRES(loopLock_) { return pool_; }
  SoundRoute route() const { return routing_->get(); }

 private:
  void onPosted() REQUIRES(loopLock_);
  static void onContextState(pa_context* context, void* self);
  void onPingAnswered() REQUIRES(loopLock_);
  static void onHousekeeping(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  void connect() REQUIRES(loopLock_);
  void dropContext() REQUIRES(loopLock_);
  void armHousekeeping() REQUIRES(loopLock_);
  // The destinations the current route asks for, in the last format used.
  std::vector<StreamFormat> wanted() const REQUIRES(loopLock_);

  const std::shared_ptr<const SoundRouting> routing_;
  pa_threaded_mainloop* const loop_;
  mutable PulseLoopLock loopLock_{loop_};
  int wakeFd_ = -1;
  std::once_flag startOnce_;
  bool running_ = false;

  Mutex postedMutex_;  // held only to queue or take tasks
  std::vector<std::function<void()>> posted_ GUARDED_BY(postedMutex_);

  pa_io_event* wakeEvent_ GUARDED_BY(loopLock_) = nullptr;
  pa_time_event* housekeeping_ GUARDED_BY(loopLock_) = nullptr;
  pa_context* context_ GUARDED_BY(loopLock_) = nullptr;
  SteadyTime connectStarted_ GUARDED_BY(loopLock_){};
  std::deque<SteadyTime> pingsInFlight_ GUARDED_BY(loopLock_);
  SteadyTime lastPingSent_ GUARDED_BY(loopLock_){};
  SteadyTime answeredAsOf_ GUARDED_BY(loopLock_){};
  PulseStreamPool pool_ GUARDED_BY(loopLock_);
};

}  // namespace ravelko
