#include "audio/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>

namespace ravelko {
namespace {

// A server that has not answered a connect within this long is taken as
// absent; the clip fails in silence.
constexpr pa_usec_t kConnectLimit = 3 * PA_USEC_PER_SEC;
// The playback buffer asked of the server: small, so that the first sample
// and a pause reach the listener at once.
constexpr pa_usec_t kTargetLatency = 20 * PA_USEC_PER_MSEC;

class PulseOutput final : public AudioOutput {
 public:
  PulseOutput() = default;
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
  // REQUIRES: the loop lock is held.
  bool streamReady() const;
  bool connectContext();
  bool connectStream(int rate, int channels);

  static void wake(void* self);
  static void onContextState(pa_context*, void* self) { wake(self); }
  static void onStreamState(pa_stream*, void* self) { wake(self); }
  static void onWritable(pa_stream*, std::size_t, void* self) { wake(self); }
  static void onUnderflow(pa_stream*, void* self);
  static void onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self);
  static void onDrained(pa_stream*, int success, void* self);

  // The worker's handle on the event loop, also used by the callbacks: set
  // before the event thread starts, cleared after it has been joined.
  pa_threaded_mainloop* loop_ = nullptr;
  // The same loop as pause and reset reach it from other threads; close
  // withdraws it first. Lock order: mutex_, then the loop lock.
  std::mutex mutex_;
  pa_threaded_mainloop* reachable_ = nullptr;
  // Touched under the loop lock only.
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
  std::atomic<std::chrono::steady_clock::time_point> firstQueued_{};
  std::atomic<int> underruns_{0};
};

void PulseOutput::wake(void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseOutput*>(self)->loop_, 0);
}

void PulseOutput::onUnderflow(pa_stream*, void* self) {
  ++static_cast<PulseOutput*>(self)->underruns_;
}

void PulseOutput::onTimeout(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
  auto* output = static_cast<PulseOutput*>(self);
  output->timedOut_ = true;
  wake(self);
}

void PulseOutput::onDrained(pa_stream*, int success, void* self) {
  auto* output = static_cast<PulseOutput*>(self);
  output->drainDone_ = true;
  output->drainSucceeded_ = success != 0;
  wake(self);
}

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
  if (reset_ || loop_ != nullptr) return false;
  pa_threaded_mainloop* loop = pa_threaded_mainloop_new();
  if (loop == nullptr) return false;
  loop_ = loop;
  {
    std::lock_guard lock(mutex_);
    reachable_ = loop;
  }
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop), "Ravelko");
  if (context_ == nullptr || pa_threaded_mainloop_start(loop) < 0) return false;
  pa_threaded_mainloop_lock(loop);
  const bool ok = connectContext() && connectStream(rate, channels);
  if (timer_ != nullptr) {
    pa_threaded_mainloop_get_api(loop)->time_free(timer_);
    timer_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop);
  return ok;
}

bool PulseOutput::connectContext() {
  pa_context_set_state_callback(context_, &PulseOutput::onContextState, this);
  timer_ = pa_context_rttime_new(context_, pa_rtclock_now() + kConnectLimit,
                                 &PulseOutput::onTimeout, this);
  if (timer_ == nullptr ||
      pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return false;
  }
  return waitFor([this] {
           const pa_context_state_t state = pa_context_get_state(context_);
           return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
         }) &&
         pa_context_get_state(context_) == PA_CONTEXT_READY;
}

bool PulseOutput::connectStream(int rate, int channels) {
  const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate),
                            static_cast<std::uint8_t>(channels)};
  if (!pa_sample_spec_valid(&spec)) return false;
  frameBytes_ = pa_frame_size(&spec);
  stream_ = pa_stream_new(context_, "clip", &spec, nullptr);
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
  // A pause that came while the stream was still being set up.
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
    if (ok && firstQueued_.load() == std::chrono::steady_clock::time_point{}) {
      firstQueued_ = std::chrono::steady_clock::now();
    }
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
  std::lock_guard lock(mutex_);
  if (reachable_ == nullptr) return;
  pa_threaded_mainloop_lock(reachable_);
  if (streamReady()) {
    if (pa_operation* op = pa_stream_cork(stream_, paused, nullptr, nullptr)) {
      pa_operation_unref(op);
    }
  }
  pa_threaded_mainloop_unlock(reachable_);
}

void PulseOutput::reset() {
  reset_ = true;
  std::lock_guard lock(mutex_);
  if (reachable_ == nullptr) return;
  pa_threaded_mainloop_lock(reachable_);
  if (streamReady()) {
    // Cork first: the listener hears silence at once; the flush then drops
    // what the server still holds so nothing of it is heard later.
    for (pa_operation* op : {pa_stream_cork(stream_, 1, nullptr, nullptr),
                             pa_stream_flush(stream_, nullptr, nullptr)}) {
      if (op != nullptr) pa_operation_unref(op);
    }
  }
  pa_threaded_mainloop_signal(reachable_, 0);
  pa_threaded_mainloop_unlock(reachable_);
}

void PulseOutput::close() {
  {
    std::lock_guard lock(mutex_);
    reachable_ = nullptr;
  }
  pa_threaded_mainloop* loop = loop_;
  if (loop == nullptr) return;
  // Disconnecting only queues messages and closes the socket: it does not
  // wait for the server, so a stalled server cannot hold us here.
  pa_threaded_mainloop_lock(loop);
  if (timer_ != nullptr) {
    pa_threaded_mainloop_get_api(loop)->time_free(timer_);
    timer_ = nullptr;
  }
  if (stream_ != nullptr) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_ != nullptr) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop);
  pa_threaded_mainloop_stop(loop);  // joins the event thread
  pa_threaded_mainloop_free(loop);
  loop_ = nullptr;
  timedOut_ = false;
}

}  // namespace

std::unique_ptr<AudioOutput> makePulseOutput() { return std::make_unique<PulseOutput>(); }

PulseOutputFigures figuresOf(const AudioOutput& pulseOutput) {
  return static_cast<const PulseOutput&>(pulseOutput).figures();
}

}  // namespace ravelko
