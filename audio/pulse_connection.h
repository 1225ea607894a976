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
//  4. Every member marked "under the loop lock" is touched by the event
//     thread or by a worker holding the lock, and by nothing else.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "audio/pulse_stream_pool.h"
#include "audio/sound_route.h"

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

  // Runs task on the event thread, under the loop lock, soon. Any thread;
  // never waits for the loop lock.
  void post(std::function<void()> task);

  // The rest: under the loop lock.

  // Runs the tasks posted so far.
  void runPosted();
  // The context when it is ready, else null. Begins a connect when none is
  // under way.
  pa_context* readyContext();
  // True while a connect is under way (a wait for it is worth its time).
  bool connecting() const;
  // Asks the server for an answer unless one asked at or after `since` is
  // already on its way; answeredSince tells when it has come. The answer
  // proves the server was running after `since`.
  void ping(SteadyTime since);
  bool answeredSince(SteadyTime since) const { return since <= answeredAsOf_; }
  // A timer that signals the loop at `when`; free it with freeTimer.
  pa_time_event* wakeAt(SteadyTime when);
  void freeTimer(pa_time_event* timer);

  PulseStreamPool& pool() { return pool_; }
  SoundRoute route() const { return routing_->get(); }

 private:
  void onPosted();
  static void onContextState(pa_context* context, void* self);
  void onPingAnswered();
  static void onHousekeeping(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  void connect();
  void dropContext();
  void armHousekeeping();
  // The destinations the current route asks for, in the last format used.
  std::vector<StreamFormat> wanted() const;

  const std::shared_ptr<const SoundRouting> routing_;
  pa_threaded_mainloop* const loop_;
  int wakeFd_ = -1;
  std::once_flag startOnce_;
  bool running_ = false;

  std::mutex postedMutex_;  // held only to queue or take tasks
  std::vector<std::function<void()>> posted_;

  // Under the loop lock.
  pa_io_event* wakeEvent_ = nullptr;
  pa_time_event* housekeeping_ = nullptr;
  pa_context* context_ = nullptr;
  SteadyTime connectStarted_{};
  std::deque<SteadyTime> pingsInFlight_;
  SteadyTime lastPingSent_{};
  SteadyTime answeredAsOf_{};
  PulseStreamPool pool_;
};

}  // namespace ravelko
