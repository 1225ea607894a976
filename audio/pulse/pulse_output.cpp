// The clip's side of the sound server: see pulse_connection.h for the
// threading protocol. In short, the worker calls open, write, drain and
// close and waits on the event loop; pause, reset and destruction come
// from other threads and only post tasks to the event thread.
#include "audio/pulse/pulse_output.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "audio/pulse/pulse_connection.h"
#include "audio/pulse/sample_shaping.h"
#include "audio/pulse/staged_audio.h"

namespace ravelko {
namespace {

// A clip that has not started sounding this long after its play() is
// dropped: a late effect is worse than none.
constexpr auto kStartLimit = std::chrono::milliseconds(250);
// A sounding clip that makes no progress for this long has the server asked
// whether it runs; one that has not answered within as long again is given up.
constexpr auto kStallLimit = std::chrono::milliseconds(250);
// How far the worker decodes ahead of the server: the event thread hands
// the server what it asks for from here, so the worker wakes only when
// this runs low, not at every request.
constexpr auto kAhead = std::chrono::milliseconds(120);

// A clip's hold on the server: its streams (one per destination) and the
// audio decoded ahead. Shared between the output and the tasks it posts,
// so that a task may outlive the output. All but the atomics: under the
// connection's loop lock, which the output and its tasks name through
// `connection` too, so that the compiler sees one lock.
class ClipStreams final : public StreamUser {
 public:
  ClipStreams(PulseConnection* connection, std::shared_ptr<PulseOutputObserver> observer)
      : connection(connection), loop_(connection->loop()), observer_(std::move(observer)) {}

  // Outlives the clip's every use: the output owns it, and tasks and
  // callbacks run on its event thread.
  PulseConnection* const connection;

  std::vector<std::shared_ptr<PooledStream>> streams GUARDED_BY(connection->loopLock());
  // Decoded ahead, not yet handed over.
  StagedAudio staged GUARDED_BY(connection->loopLock());
  // Uncorked: the clip sounds.
  bool started GUARDED_BY(connection->loopLock()) = false;
  // Every sample is decoded (drain).
  bool finishing GUARDED_BY(connection->loopLock()) = false;
  bool wroteAny GUARDED_BY(connection->loopLock()) = false;
  std::vector<pa_operation*> drains GUARDED_BY(connection->loopLock());
  bool drainFailed GUARDED_BY(connection->loopLock()) = false;

  std::atomic<bool> reset{false};
  std::atomic<bool> paused{false};
  std::atomic<long> bufferMicros{0};

  // Hands the server as much of staged as every stream has room for.
  // True when something went.
  bool pump() REQUIRES(connection->loopLock()) {
    std::size_t room = staged.size();
    for (const auto& stream : streams) room = std::min(room, stream->room());
    if (room == 0 || streams.empty()) return false;
    // A stream whose write fails has died; the others go on, and it is
    // dropped at the next wait (keepLiving).
    const auto [head, tail] = staged.front(room);
    bool went = false;
    for (const auto& stream : streams) went = stream->write(head, tail) || went;
    if (!went) return false;
    wroteAny = true;
    if (observer_ && started) observer_->queued(std::chrono::steady_clock::now());
    staged.drop(room);
    return true;
  }

  // Uncorks the streams together, so that they sound in step.
  void start() REQUIRES(connection->loopLock()) {
    if (started || paused) return;
    for (const auto& stream : streams) stream->start();
    started = true;
    // Audio handed over while corked starts sounding now.
    if (observer_ && wroteAny) observer_->queued(std::chrono::steady_clock::now());
  }

  // Gives every stream back to the pool (silenced and emptied) and wakes
  // the worker; afterwards this clip holds nothing on the server.
  // reusable: whether the pool may lend the streams again.
  void release(PulseStreamPool& pool, bool reusable = true) REQUIRES(connection->loopLock()) {
    dropDrains();
    for (const auto& stream : streams) pool.giveBack(stream, reusable);
    streams.clear();
    staged.clear();
    wake();
  }
  // The same for a clip that failed, after writing, rather than ended or
  // was cut off: its audio and its cork and flush went to a server that
  // stopped answering, or one that refused the drain, and what the server
  // holds of its streams is not known, so none is lent again. They are
  // removed once the server answers, and the pool makes a fresh one.
  void giveUp(PulseStreamPool& pool) REQUIRES(connection->loopLock()) {
    release(pool, /*reusable=*/reset);
  }

  void wake() REQUIRES(connection->loopLock()) { pa_threaded_mainloop_signal(loop_, 0); }

  void opened() {
    if (observer_) observer_->opened(bufferMicros);
  }

  void dropDrains() REQUIRES(connection->loopLock()) {
    for (pa_operation* op : drains) {
      if (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_operation_cancel(op);
      pa_operation_unref(op);
    }
    drains.clear();
  }

  // Drops a stream that died (the mix sink went away); the clip goes on
  // on the others. False when none is left.
  bool keepLiving(PulseStreamPool& pool) REQUIRES(connection->loopLock()) {
    std::erase_if(streams, [&](const auto& stream) {
      if (!stream->gone()) return false;
      pool.giveBack(stream);
      return true;
    });
    return !streams.empty();
  }

  void onWritable() override {
    connection->loopLock().assertHeld();  // the event thread
    pump();
    if (staged.size() < staged.capacity() / 2) wake();
  }
  // The buffer running dry after the last sample was handed over is the
  // clip's end, not a gap (the drain request may not be sent yet).
  void onUnderflow() override {
    connection->loopLock().assertHeld();  // the event thread
    if (finishing && staged.empty()) return;
    if (observer_) observer_->underrun(std::chrono::steady_clock::now());
  }

  static void onDrained(pa_stream*, int success, void* self) {
    auto* clip = static_cast<ClipStreams*>(self);
    clip->connection->loopLock().assertHeld();  // the event thread
    if (success == 0) clip->drainFailed = true;
    clip->wake();
  }

 private:
  pa_threaded_mainloop* const loop_;
  const std::shared_ptr<PulseOutputObserver> observer_;  // null but in benchmarks and tests
};

class PulseOutput final : public AudioOutput {
 public:
  PulseOutput(std::shared_ptr<PulseConnection> connection,
              std::shared_ptr<PulseOutputObserver> observer)
      : connection_(std::move(connection)),
        loop_(connection_->loop()),
        playedAt_(std::chrono::steady_clock::now()),
        clip_(std::make_shared<ClipStreams>(connection_.get(), std::move(observer))) {
    // Whether the server is running is asked now, at play(), so that the
    // answer is in by the time the first frame is decoded.
    if (connection_->start()) {
      connection_->post([connection = connection_.get(), at = playedAt_] {
        connection->loopLock().assertHeld();  // a posted task
        connection->ping(at);
      });
    }
  }
  PulseOutput(const PulseOutput&) = delete;
  PulseOutput& operator=(const PulseOutput&) = delete;
  ~PulseOutput() override { reset(); }

  bool open(int rate, int channels) override;
  bool write(const std::int16_t* samples, std::size_t frames) override;
  bool drain() override;
  void pause(bool paused) override;
  void reset() override;
  void close() override;

 private:
  // Sleeps on the event loop until done() holds (true), or reset, the
  // deadline or the loss of the streams comes first (false). Under the
  // loop lock.
  template <class Done>
  bool waitFor(SteadyTime deadline, Done done) REQUIRES(clip_->connection->loopLock());
  // Starts the clip once the server has answered since play(), unless
  // paused; false when that did not happen by deadline.
  bool startBy(SteadyTime deadline) REQUIRES(clip_->connection->loopLock());
  // Waits until progress() holds; false on reset, when the streams are
  // lost, or when there was none for the stall limit (plus extra) and the
  // server then did not answer within the limit. A paused clip waits on.
  template <class Progress>
  bool waitForProgress(std::chrono::microseconds extra, Progress progress)
      REQUIRES(clip_->connection->loopLock());

  // Keeps the connection alive; under its lock it is named as clip_->connection.
  const std::shared_ptr<PulseConnection> connection_;
  pa_threaded_mainloop* const loop_;
  const SteadyTime playedAt_;
  const std::shared_ptr<ClipStreams> clip_;
  // The worker's own.
  int channels_ = 0;
  int gainPermille_ = 1000;
};

template <class Done>
bool PulseOutput::waitFor(SteadyTime deadline, Done done) {
  pa_time_event* timer = nullptr;
  bool ok = false;
  for (;;) {
    if (clip_->reset) break;
    if (done()) {
      ok = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    if (timer == nullptr) timer = clip_->connection->wakeAt(deadline);
    if (timer == nullptr) break;
    clip_->connection->loopLock().wait();
  }
  clip_->connection->freeTimer(timer);
  return ok;
}

bool PulseOutput::open(int rate, int channels) {
  if (clip_->reset || loop_ == nullptr || !clip_->connection->start()) return false;
  if (rate <= 0 || channels <= 0 || channels > static_cast<int>(PA_CHANNELS_MAX)) return false;
  const SoundRoute route = clip_->connection->route();
  channels_ = channels;
  gainPermille_ = std::clamp(route.volumePercent, 0, 100) * 10;
  // Mono clips are widened to stereo, so the stream kept for the effect
  // clips serves most songs too.
  const auto streamChannels = static_cast<std::uint8_t>(channels == 1 ? 2 : channels);
  const auto formats = formatsFor(route, static_cast<std::uint32_t>(rate), streamChannels);
  const SteadyTime deadline = playedAt_ + kStartLimit;

  clip_->connection->loopLock().lock();
  // A reset posted before this clip's play gives its stream back first.
  clip_->connection->runPosted();
  pa_context* context = nullptr;
  bool ok = waitFor(deadline,
                    [&] {
                      clip_->connection->loopLock().assertHeld();  // inside waitFor
                      context = clip_->connection->readyContext();
                      return context != nullptr || !clip_->connection->connecting();
                    }) &&
            context != nullptr && !clip_->reset;
  if (ok) {
    for (const auto& format : formats) {
      if (auto stream = clip_->connection->pool().lend(context, format, clip_.get())) {
        clip_->streams.push_back(std::move(stream));
      } else if (clip_->streams.empty()) {
        break;  // no output stream: no clip; a mix stream alone is not worth it
      }
    }
    ok = !clip_->streams.empty() && waitFor(deadline, [&] {
      clip_->connection->loopLock().assertHeld();  // inside waitFor
      return std::all_of(clip_->streams.begin(), clip_->streams.end(),
                         [](const auto& stream) { return stream->ready() || stream->gone(); });
    });
    // The output stream must work; a mix sink that is absent only loses
    // its copy.
    ok = ok && !clip_->streams.front()->gone() && clip_->keepLiving(clip_->connection->pool());
  }
  if (ok) {
    clip_->bufferMicros = clip_->streams.front()->bufferMicros();
    clip_->opened();
    const std::size_t frameBytes = 2u * streamChannels;
    const auto aheadFrames = std::max<std::size_t>(
        1, static_cast<std::size_t>(rate) * static_cast<std::size_t>(kAhead.count()) / 1000);
    clip_->staged.resize(aheadFrames * frameBytes);
    clip_->connection->ping(playedAt_);
  } else {
    // Nothing was written to the streams yet: one still being made, or
    // made late, serves the next clip as well as a fresh one would.
    clip_->release(clip_->connection->pool());
  }
  clip_->connection->loopLock().unlock();
  return ok;
}

bool PulseOutput::startBy(SteadyTime deadline) {
  if (!clip_->started && !clip_->paused) {
    // Starting only once the server has answered since play() means that a
    // server stalled before the clip never gets the uncork in time to sound
    // late: the audio queued meanwhile stays corked and is flushed.
    const bool alive = waitFor(deadline, [&] {
      clip_->connection->loopLock().assertHeld();  // inside waitFor
      clip_->pump();  // corked: the server holds it until the start
      return clip_->connection->answeredSince(playedAt_) && !clip_->streams.empty();
    });
    if (!alive) return false;
    clip_->start();
  }
  clip_->pump();
  return true;
}

template <class Progress>
bool PulseOutput::waitForProgress(std::chrono::microseconds extra, Progress progress) {
  SteadyTime asked{};  // when the server was last asked for a sign of life
  for (;;) {
    const SteadyTime since = std::chrono::steady_clock::now();
    const bool ok = waitFor(since + kStallLimit + extra,
                            [&] {
                              clip_->connection->loopLock().assertHeld();  // inside waitFor
                              return !clip_->keepLiving(clip_->connection->pool()) || progress();
                            });
    if (clip_->streams.empty()) return false;
    if (ok) return true;
    if (clip_->reset) return false;
    // A paused clip makes no progress and is not late for it.
    if (clip_->paused) continue;
    // No progress: a sink slow to play (one waking from suspend) is not a
    // stalled server. Asked only now, so that a clip that plays asks
    // nothing; a server that has not answered a whole limit later is
    // given up.
    if (asked != SteadyTime{} && !clip_->connection->answeredSince(asked)) return false;
    asked = std::chrono::steady_clock::now();
    clip_->connection->ping(asked);
  }
}

bool PulseOutput::write(const std::int16_t* samples, std::size_t frames) {
  if (clip_->reset || channels_ == 0) return false;
  // Shaped straight into the ring the event thread hands the server from.
  const std::size_t frameBytes = shapedSampleCount(1, channels_) * sizeof(std::int16_t);
  PulseLoopGuard lock(clip_->connection->loopLock());
  auto& staged = clip_->staged;
  bool ok = !clip_->streams.empty();
  std::size_t done = 0;
  while (ok) {
    const std::size_t take = std::min(frames - done, staged.room() / frameBytes);
    staged.append(samples + done * static_cast<std::size_t>(channels_), take, channels_,
                  gainPermille_);
    done += take;
    ok = startBy(playedAt_ + kStartLimit);
    if (!ok || done == frames) break;
    // Woken by the event thread once it has handed the server half of
    // what was decoded ahead.
    ok = waitForProgress({}, [&] {
      clip_->connection->loopLock().assertHeld();  // inside waitFor
      clip_->pump();
      return staged.room() >= frameBytes;
    });
  }
  if (!ok) clip_->giveUp(clip_->connection->pool());
  return ok;
}

bool PulseOutput::drain() {
  if (clip_->reset) return false;
  PulseLoopGuard lock(clip_->connection->loopLock());
  clip_->finishing = true;
  bool ok = !clip_->streams.empty() && startBy(playedAt_ + kStartLimit);
  // Everything decoded ahead goes to the server first, then its own drain.
  while (ok && !clip_->staged.empty()) {
    const std::size_t before = clip_->staged.size();
    ok = waitForProgress({}, [&] {
      clip_->connection->loopLock().assertHeld();  // inside waitFor
      clip_->pump();
      return clip_->staged.size() < before;
    });
  }
  if (ok) {
    for (const auto& stream : clip_->streams) {
      pa_operation* op = pa_stream_drain(stream->stream(), &ClipStreams::onDrained, clip_.get());
      if (op == nullptr) {
        ok = false;
        break;
      }
      clip_->drains.push_back(op);
    }
  }
  if (ok) {
    clip_->drainFailed = false;
    ok = waitForProgress(
             std::chrono::microseconds(2 * clip_->bufferMicros.load()),
             [&] {
               clip_->connection->loopLock().assertHeld();  // inside waitFor
               return clip_->drainFailed ||
                      std::all_of(clip_->drains.begin(), clip_->drains.end(), [](pa_operation* op) {
                        return pa_operation_get_state(op) != PA_OPERATION_RUNNING;
                      });
             }) &&
         !clip_->drainFailed;
  }
  clip_->dropDrains();
  if (!ok) clip_->giveUp(clip_->connection->pool());
  return ok;
}

void PulseOutput::pause(bool paused) {
  clip_->paused = paused;
  if (loop_ == nullptr) return;
  clip_->connection->post([clip = clip_, paused] {
    clip->connection->loopLock().assertHeld();  // a posted task
    if (clip->started && !clip->reset) {
      for (const auto& stream : clip->streams) stream->cork(paused);
    }
    clip->wake();
  });
}

void PulseOutput::reset() {
  if (clip_->reset.exchange(true) || loop_ == nullptr) return;
  // Wakes a waiting worker at once, so that the caller's join does not
  // wait for the event thread: the worker sees reset and gives its streams
  // back itself. Signalling without the lock may miss a worker that is
  // just about to sleep; the posted task, run under the lock, wakes it.
  pa_threaded_mainloop_signal(loop_, 0);
  clip_->connection->post(
      [clip = clip_] {
        clip->connection->loopLock().assertHeld();  // a posted task
        clip->release(clip->connection->pool());
      });
}

void PulseOutput::close() {
  // A reset clip's streams go back through the task reset posted, or
  // sooner through the worker's own give-up; taking the loop lock here as
  // well would only make the cut clip's worker contend with the next
  // clip's start.
  if (loop_ == nullptr || clip_->reset) return;
  PulseLoopGuard lock(clip_->connection->loopLock());
  clip_->release(clip_->connection->pool());
}

}  // namespace

OutputFactory pulseOutputs() { return pulseOutputs(std::make_shared<SoundRouting>()); }

OutputFactory pulseOutputs(std::shared_ptr<const SoundRouting> routing,
                           PulseObserverFactory watch) {
  // Connecting starts now, on the event thread, so the first clip finds
  // the server ready.
  auto connection = std::make_shared<PulseConnection>(std::move(routing));
  connection->start();
  return [connection, watch = std::move(watch)]() -> std::unique_ptr<AudioOutput> {
    return std::make_unique<PulseOutput>(connection, watch ? watch() : nullptr);
  };
}

std::unique_ptr<AudioOutput> makePulseOutput(std::shared_ptr<PulseOutputObserver> observer) {
  return std::make_unique<PulseOutput>(
      std::make_shared<PulseConnection>(std::make_shared<SoundRouting>()), std::move(observer));
}

}  // namespace ravelko
