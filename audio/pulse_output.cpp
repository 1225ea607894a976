#include "audio/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace ravelko {
namespace {

using SteadyTime = std::chrono::steady_clock::time_point;

// A server that has not answered a connect within this long is taken as
// absent; the clip fails in silence.
constexpr pa_usec_t kConnectLimit = 3 * PA_USEC_PER_SEC;
// The playback buffer asked of the server: small, so that the first sample
// and a pause reach the listener at once.
constexpr pa_usec_t kTargetLatency = 20 * PA_USEC_PER_MSEC;

// The event loop with its thread, and the context on it. Making a context
// costs more than a clip may wait for (its memory pool alone takes
// milliseconds to map and unmap), so clips share one and only make streams.
class PulseConnection {
 public:
  PulseConnection() : loop_(pa_threaded_mainloop_new()) {}
  PulseConnection(const PulseConnection&) = delete;
  PulseConnection& operator=(const PulseConnection&) = delete;
  ~PulseConnection();

  // Null only when the library could not make a loop. Never changes.
  pa_threaded_mainloop* loop() const { return loop_; }

  // Starts the event thread once. False when it cannot run.
  bool start();

  // The context, connecting a fresh one when there is none or the server
  // dropped the last. It may still be connecting. REQUIRES: the loop lock.
  pa_context* context();

 private:
  static void onState(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }
  void dropContext();

  pa_threaded_mainloop* const loop_;
  std::once_flag startOnce_;
  bool running_ = false;
  pa_context* context_ = nullptr;  // under the loop lock
};

PulseConnection::~PulseConnection() {
  if (loop_ == nullptr) return;
  if (running_) {
    pa_threaded_mainloop_lock(loop_);
    dropContext();
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);  // joins the event thread
  } else {
    dropContext();
  }
  pa_threaded_mainloop_free(loop_);
}

bool PulseConnection::start() {
  std::call_once(startOnce_, [this] {
    running_ = loop_ != nullptr && pa_threaded_mainloop_start(loop_) == 0;
  });
  return running_;
}

void PulseConnection::dropContext() {
  if (context_ == nullptr) return;
  // Disconnecting closes the socket without waiting for the server.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

pa_context* PulseConnection::context() {
  if (context_ != nullptr && PA_CONTEXT_IS_GOOD(pa_context_get_state(context_))) {
    return context_;
  }
  dropContext();
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Ravelko");
  if (context_ == nullptr) return nullptr;
  pa_context_set_state_callback(context_, &PulseConnection::onState, loop_);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    dropContext();
  }
  return context_;
}

// All fields but the atomics are touched under the loop lock only.
class PulseOutput final : public AudioOutput {
 public:
  explicit PulseOutput(std::shared_ptr<PulseConnection> connection)
      : connection_(std::move(connection)), loop_(connection_->loop()) {}
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;
  ~PulseOutput() override { close(); }

  bool open(int rate, int channels) override;
  bool write(const std::int16_t* samples, std::size_t frames) override;
  bool drain() override;
  void pause(bool paused) override;
  void reset() override;
  void close() override;

  PulseOutputFigures figures() const {
    return {bufferMicros_.load(), underruns_.load(), firstQueued_.load()};
  }

 private:
  // Sleeps on the event loop until done() holds. False when reset came
  // first or the connect time ran out. REQUIRES: the loop lock is held.
  template <class Done>
  bool waitFor(Done done);
  bool streamReady() const;
  bool connectStream(pa_context* context, int rate, int channels);
  void releaseStream();
  void releaseTimer();

  static void wake(void* self) {
    pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
  }
  static void onStreamState(pa_stream*, void* self) { wake(self); }
  static void onWritable(pa_stream*, std::size_t, void* self) { wake(self); }
  static void onUnderflow(pa_stream*, void* self) {
    ++static_cast<PulseOutput*>(self)->underruns_;
  }
  static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    static_cast<PulseOutput*>(self)->timedOut_ = true;
    wake(self);
  }
  static void onDrained(pa_stream*, int success, void* self) {
    auto* output = static_cast<PulseOutput*>(self);
    output->drainDone_ = true;
    output->drainSucceeded_ = success != 0;
    wake(self);
  }

  const std::shared_ptr<PulseConnection> connection_;
  pa_threaded_mainloop* const loop_;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_time_event* timer_ = nullptr;
  bool timedOut_ = false;
  bool drainDone_ = false;
  bool drainSucceeded_ = false;
  std::size_t frameBytes_ = 0;
  // What may be written before the server's first request: its buffer is
  // empty then, and waiting for that request can take as long as the sink's
  // previous wake-up interval (seconds for an idle null sink).
  std::size_t unrequested_ = 0;

  std::atomic<bool> reset_{false};
  std::atomic<bool> paused_{false};
  std::atomic<long> bufferMicros_{0};
  std::atomic<int> underruns_{0};
  std::atomic<SteadyTime> firstQueued_{};
};

template <class Done>
bool PulseOutput::waitFor(Done done) {
  for (;;) {
    if (reset_ || timedOut_) return false;
    if (done()) return true;
    pa_threaded_mainloop_wait(loop_);
  }
}

bool PulseOutput::streamReady() const {
  return stream_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY &&
         pa_stream_get_state(stream_) == PA_STREAM_READY;
}

bool PulseOutput::open(int rate, int channels) {
  if (reset_ || loop_ == nullptr || !connection_->start()) return false;
  pa_threaded_mainloop_lock(loop_);
  bool ok = stream_ == nullptr;
  pa_context* context = ok ? connection_->context() : nullptr;
  if (context != nullptr) {
    timedOut_ = false;
    timer_ = pa_context_rttime_new(context, pa_rtclock_now() + kConnectLimit,
                                   &PulseOutput::onTimeout, this);
    ok = timer_ != nullptr && waitFor([context] {
           const pa_context_state_t state = pa_context_get_state(context);
           return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
         }) && pa_context_get_state(context) == PA_CONTEXT_READY &&
         connectStream(context, rate, channels);
    releaseTimer();
  }
  pa_threaded_mainloop_unlock(loop_);
  return ok && context != nullptr;
}

bool PulseOutput::connectStream(pa_context* context, int rate, int channels) {
  const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate),
                            static_cast<std::uint8_t>(channels)};
  if (!pa_sample_spec_valid(&spec)) return false;
  frameBytes_ = pa_frame_size(&spec);
  context_ = context;
  stream_ = pa_stream_new(context, "clip", &spec, nullptr);
  if (stream_ == nullptr) return false;
  pa_stream_set_state_callback(stream_, &PulseOutput::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseOutput::onWritable, this);
  pa_stream_set_underflow_callback(stream_, &PulseOutput::onUnderflow, this);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatency, &spec));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  const bool corked = paused_;
  const auto flags = static_cast<pa_stream_flags_t>(
      PA_STREAM_ADJUST_LATENCY | (corked ? PA_STREAM_START_CORKED : PA_STREAM_NOFLAGS));
  if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    return false;
  }
  const bool ready = waitFor([this] {
    const pa_stream_state_t state = pa_stream_get_state(stream_);
    return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state) ||
           !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_));
  }) && streamReady();
  if (!ready) return false;
  // A pause that came while the stream was being set up.
  if (paused_ != corked) {
    if (pa_operation* op = pa_stream_cork(stream_, paused_, nullptr, nullptr)) {
      pa_operation_unref(op);
    }
  }
  if (const pa_buffer_attr* granted = pa_stream_get_buffer_attr(stream_)) {
    bufferMicros_ = static_cast<long>(pa_bytes_to_usec(granted->tlength, &spec));
    unrequested_ = granted->tlength;
  }
  return true;
}

bool PulseOutput::write(const std::int16_t* samples, std::size_t frames) {
  if (reset_ || loop_ == nullptr) return false;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(samples);
  std::size_t left = frames * frameBytes_;
  pa_threaded_mainloop_lock(loop_);
  bool ok = true;
  while (ok && left > 0) {
    std::size_t room = 0;
    ok = waitFor([&] {
      if (!streamReady()) return true;
      room = pa_stream_writable_size(stream_);
      if (room == 0) room = unrequested_;
      return room > 0;
    }) && streamReady() && room != static_cast<std::size_t>(-1);
    if (!ok) break;
    const std::size_t size = std::min(room, left);
    unrequested_ -= std::min(unrequested_, size);
    ok = pa_stream_write(stream_, bytes, size, nullptr, 0, PA_SEEK_RELATIVE) == 0;
    if (ok && firstQueued_.load() == SteadyTime{}) firstQueued_ = std::chrono::steady_clock::now();
    bytes += size;
    left -= size;
  }
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

bool PulseOutput::drain() {
  if (reset_ || loop_ == nullptr) return false;
  pa_threaded_mainloop_lock(loop_);
  bool ok = false;
  drainDone_ = false;
  if (pa_operation* op = streamReady()
                             ? pa_stream_drain(stream_, &PulseOutput::onDrained, this)
                             : nullptr) {
    ok = waitFor([this] { return drainDone_ || !streamReady(); }) && drainDone_ &&
         drainSucceeded_;
    if (!drainDone_) pa_operation_cancel(op);
    pa_operation_unref(op);
  }
  pa_threaded_mainloop_unlock(loop_);
  return ok;
}

void PulseOutput::pause(bool paused) {
  paused_ = paused;
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (streamReady()) {
    if (pa_operation* op = pa_stream_cork(stream_, paused, nullptr, nullptr)) {
      pa_operation_unref(op);
    }
  }
  pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::reset() {
  reset_ = true;
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  if (streamReady()) {
    // Cork first: the listener hears silence at once; the flush then drops
    // what the server still holds so nothing of it is heard later.
    for (pa_operation* op : {pa_stream_cork(stream_, 1, nullptr, nullptr),
                             pa_stream_flush(stream_, nullptr, nullptr)}) {
      if (op != nullptr) pa_operation_unref(op);
    }
  }
  pa_threaded_mainloop_signal(loop_, 0);
  pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::releaseTimer() {
  if (timer_ == nullptr) return;
  pa_threaded_mainloop_get_api(loop_)->time_free(timer_);
  timer_ = nullptr;
}

void PulseOutput::releaseStream() {
  if (stream_ == nullptr) return;
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  // Only queues a message: no wait on the server.
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void PulseOutput::close() {
  if (loop_ == nullptr) return;
  pa_threaded_mainloop_lock(loop_);
  releaseTimer();
  releaseStream();
  context_ = nullptr;
  pa_threaded_mainloop_unlock(loop_);
}

}  // namespace

OutputFactory pulseOutputs() {
  auto connection = std::make_shared<PulseConnection>();
  return [connection]() -> std::unique_ptr<AudioOutput> {
    return std::make_unique<PulseOutput>(connection);
  };
}

std::unique_ptr<AudioOutput> makePulseOutput() {
  return std::make_unique<PulseOutput>(std::make_shared<PulseConnection>());
}

PulseOutputFigures figuresOf(const AudioOutput& pulseOutput) {
  return static_cast<const PulseOutput&>(pulseOutput).figures();
}

}  // namespace ravelko

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define RAVELKO_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(RAVELKO_THREAD_SANITIZER)
// libpulse is not built for ThreadSanitizer: it hands objects between its
// event thread and ours through its own lock-free queues, which the
// sanitizer cannot see, and then reports the library's internal mutexes as
// racing with their own allocation. Our side of every call holds the event
// loop's lock, which the sanitizer does see.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulsecommon\n"; }
#endif
