/*
 * Runs the sound-server connection on libpulse's threaded loop. start() makes an eventfd and a
 * housekeeping timer, starts the event thread and posts the first connect. Other threads queue
 * tasks with post(), which bumps the eventfd; the event thread's io callback clears it and runs
 * the queue. Context state changes, ping answers, wake timers and housekeeping each signal the
 * loop, so a worker sleeping in pa_threaded_mainloop_wait checks its condition again.
 * Housekeeping, once armed by a connect, rearms itself every second, drops a handshake older than
 * kConnectLimit, reconnects, and prepares the pool for the wanted formats.
 */
#include "audio/pulse/pulse_connection.h"

#include <pulse/pulseaudio.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "audio/pulse/pulse_context.h"

namespace ravelko {
namespace {

// A server that has not finished the handshake within this long is taken
// as stalled; the connect is given up and tried again.
constexpr auto kConnectLimit = std::chrono::seconds(3);
// How often the event thread reconnects to a server that is away, and
// brings the waiting streams in line with a changed route.
constexpr pa_usec_t kHousekeepingInterval = PA_USEC_PER_SEC;

}  // namespace

// A null routing is replaced by a default SoundRouting. loop_ is null when
// pa_threaded_mainloop_new fails, and the destructor and start() both check for that.
PulseConnection::PulseConnection(std::shared_ptr<const SoundRouting> routing)
    : routing_(routing ? std::move(routing) : std::make_shared<SoundRouting>()),
      loop_(pa_threaded_mainloop_new()),
      pool_(loop_) {}

PulseConnection::~PulseConnection() {
  // With no loop, start() made nothing, so there is nothing to free.
  if (loop_ == nullptr) return;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  // Without a running event thread the loop is ours alone.
  if (running_) loopLock_.lock();
  loopLock_.assertHeld();
  // Queued tasks run here, before the pool and context go, since no event thread will run them
  // afterwards.
  runPosted();
  pool_.releaseAll();
  dropContext();
  if (housekeeping_ != nullptr) api->time_free(housekeeping_);
  if (wakeEvent_ != nullptr) api->io_free(wakeEvent_);
  // The lock is let go before the stop, because the stop joins the event thread, which needs that
  // lock to finish its iteration.
  if (running_) {
    loopLock_.unlock();
    pa_threaded_mainloop_stop(loop_);  // joins the event thread
  }
  pa_threaded_mainloop_free(loop_);
  // Closed only after the loop and its io event are gone, so nothing watches a closed descriptor.
  if (wakeFd_ >= 0) ::close(wakeFd_);
}

bool PulseConnection::start() {
  // call_once makes concurrent or repeated start() calls create one thread; later calls just
  // return running_.
  std::call_once(startOnce_, [this] {
    if (loop_ == nullptr) return;
    // An eventfd counter: any number of posts before the event thread wakes add up to one wakeup.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    // The thread is not running yet, so the loop is ours without its lock.
    loopLock_.assertHeld();
    wakeEvent_ = api->io_new(
        api, wakeFd_, PA_IO_EVENT_INPUT,
        [](pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
          auto* connection = static_cast<PulseConnection*>(self);
          connection->loopLock_.assertHeld();  // the event thread
          connection->onPosted();
        },
        this);
    // Made with no time, so disarmed until connect() arms it.
    housekeeping_ = api->time_new(api, nullptr, &PulseConnection::onHousekeeping, this);
    pa_threaded_mainloop_set_name(loop_, "sound-server");
    // When this is false, posted tasks are never run until the destructor's runPosted.
    running_ = wakeEvent_ != nullptr && pa_threaded_mainloop_start(loop_) == 0;
    if (running_) post([this] {
      loopLock_.assertHeld();  // a posted task
      connect();
    });
  });
  return running_;
}

void PulseConnection::post(std::function<void()> task) {
  {
    MutexLock lock(postedMutex_);
    // Queued before the eventfd write, so the wakeup it causes always finds the task. A failed
    // write is ignored: the counter is then already nonzero, which still wakes the loop.
    posted_.push_back(std::move(task));
  }
  if (wakeFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
  }
}

void PulseConnection::onPosted() {
  std::uint64_t count = 0;
  // Reading resets the counter to zero, so the io event stops reporting input until the next post.
  [[maybe_unused]] const ssize_t got = ::read(wakeFd_, &count, sizeof count);
  runPosted();
}

void PulseConnection::runPosted() {
  // The queue is swapped out so tasks run without postedMutex_ and may post more; the loop repeats
  // until a swap finds nothing.
  for (;;) {
    std::vector<std::function<void()>> tasks;
    {
      MutexLock lock(postedMutex_);
      tasks.swap(posted_);
    }
    if (tasks.empty()) return;
    for (auto& task : tasks) task();
  }
}

pa_context* PulseConnection::readyContext() {
  if (context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY) return context_;
  if (!connecting()) connect();
  return nullptr;
}

bool PulseConnection::connecting() const {
  if (context_ == nullptr) return false;
  const pa_context_state_t state = pa_context_get_state(context_);
  return PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY;
}

void PulseConnection::connect() {
  // A context still connecting or ready is kept; only a failed or terminated one is replaced.
  if (context_ != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) return;
  dropContext();
  context_ = startConnect(pa_threaded_mainloop_get_api(loop_), &PulseConnection::onContextState, this);
  // Stamped for onHousekeeping's stall check against kConnectLimit.
  connectStarted_ = std::chrono::steady_clock::now();
  armHousekeeping();
}

void PulseConnection::dropContext() {
  pool_.releaseAll();
  pingsInFlight_.clear();
  lastPingSent_ = {};
  dropConnection(context_);
}

void PulseConnection::onContextState(pa_context* context, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  connection->loopLock_.assertHeld();  // the event thread
  const pa_context_state_t state = pa_context_get_state(context);
  if (state == PA_CONTEXT_READY) {
    connection->pool_.prepare(context, connection->wanted());
  } else if (!PA_CONTEXT_IS_GOOD(state)) {
    // The streams died with the connection; a new one is made by the next
    // clip or by housekeeping.
    connection->pool_.releaseAll();
    connection->pingsInFlight_.clear();
  }
  pa_threaded_mainloop_signal(connection->loop_, 0);
}

void PulseConnection::ping(SteadyTime since) {
  // Example: since = 3 s and lastPingSent_ = 5 s gives no new ping; when the 5 s answer comes,
  // answeredAsOf_ = 5 s and answeredSince(3 s) is true.
  if (lastPingSent_ >= since) return;
  pa_context* context = readyContext();
  if (context == nullptr) return;
  const auto answered = [](pa_context*, const pa_stat_info*, void* self) {
    auto* connection = static_cast<PulseConnection*>(self);
    connection->loopLock_.assertHeld();  // the event thread
    connection->onPingAnswered();
  };
  // lastPingSent_ and the queue change only when the request was actually sent.
  if (pa_operation* op = pa_context_stat(context, answered, this)) {
    pa_operation_unref(op);
    lastPingSent_ = std::chrono::steady_clock::now();
    pingsInFlight_.push_back(lastPingSent_);
  }
}

void PulseConnection::onPingAnswered() {
  // Answers come in the order of the questions.
  if (pingsInFlight_.empty()) return;
  answeredAsOf_ = pingsInFlight_.front();
  pingsInFlight_.pop_front();
  pa_threaded_mainloop_signal(loop_, 0);
}

pa_time_event* PulseConnection::wakeAt(SteadyTime when) {
  const auto left = std::chrono::duration_cast<std::chrono::microseconds>(
      when - std::chrono::steady_clock::now());
  // A time already past is clamped to zero, so the timer fires on the loop's next pass.
  const pa_usec_t micros = left.count() > 0 ? static_cast<pa_usec_t>(left.count()) : 0;
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  timeval at{};
  pa_timeval_add(pa_gettimeofday(&at), micros);
  return api->time_new(
      api, &at,
      [](pa_mainloop_api*, pa_time_event*, const timeval*, void* loop) {
        pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
      },
      loop_);
}

void PulseConnection::freeTimer(pa_time_event* timer) {
  if (timer != nullptr) pa_threaded_mainloop_get_api(loop_)->time_free(timer);
}

void PulseConnection::armHousekeeping() {
  if (housekeeping_ == nullptr) return;
  timeval at{};
  pa_timeval_add(pa_gettimeofday(&at), kHousekeepingInterval);
  pa_threaded_mainloop_get_api(loop_)->time_restart(housekeeping_, &at);
}

void PulseConnection::onHousekeeping(pa_mainloop_api*, pa_time_event*, const timeval*, void* self) {
  auto* connection = static_cast<PulseConnection*>(self);
  connection->loopLock_.assertHeld();  // the event thread
  // Only a handshake still under way is checked; a failed one is replaced by readyContext below.
  if (connection->connecting() &&
      std::chrono::steady_clock::now() - connection->connectStarted_ > kConnectLimit) {
    connection->dropContext();  // a stalled handshake; try afresh
  }
  if (pa_context* context = connection->readyContext()) {
    connection->pool_.prepare(context, connection->wanted());
  }
  connection->armHousekeeping();
  pa_threaded_mainloop_signal(connection->loop_, 0);
}

std::vector<StreamFormat> PulseConnection::wanted() const {
  return formatsFor(routing_->get(), pool_.lastRate(), pool_.lastChannels());
}

}  // namespace ravelko
