// Threading and locking protocol of a WASAPI output (the thread contract
// is audio_output.h's):
//
//  1. The clip's worker calls open, write, drain and close. It alone makes
//     and drops the stream, and it sleeps only in waitForDevice, on three
//     events: stopped_ (reset), the clip's DeviceLoss (its device went
//     away) and wanted_ (the engine wants audio, or the clip was resumed),
//     until the stall limit after the clip's last progress.
//  2. mutex_ guards the stream and whether it runs. Every call on the
//     stream is made under it, by the worker (a hand-over is GetBuffer,
//     a copy and ReleaseBuffer) and by pause and reset from other threads,
//     so that Stop and Reset never meet a buffer in the middle of a
//     hand-over and never a stream being dropped. Nobody sleeps holding it.
//  3. reset sets reset_ and stopped_ first, so that a worker asleep wakes
//     at once, and then stops and empties the stream. stopped_ is never
//     cleared: every later wait ends at once, and every later call checks
//     reset_ first.
//  4. pause stops the stream (and its resumption starts it again, once
//     something has been handed over); a paused clip's worker waits on,
//     not counting the stall limit.
#include "audio/wasapi/wasapi_output.h"

#include <objbase.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <utility>

#include "audio/wasapi/device_loss.h"
#include "audio/wasapi/endpoint_watch.h"
#include "audio/wasapi/pro_audio_thread.h"
#include "audio/wasapi/render_stream.h"
#include "platform/mutex.h"

namespace ravelko {
namespace {

using Clock = std::chrono::steady_clock;

// A clip whose stream is not ready this long after its play() is dropped:
// a late effect is worse than none.
constexpr auto kStartLimit = std::chrono::milliseconds(250);
// A running clip whose device takes nothing for this long (beyond two
// periods) is given up: a device that stopped asking, or an engine that
// asks and never takes. A device that goes away says so at once (an error,
// or the endpoint watch's notice); this is for one that does not, and it
// is long enough that a machine busy for a moment (the engine's thread
// kept waiting) is not taken for a dead device.
constexpr auto kStallLimit = std::chrono::seconds(1);
// The most drain waits, after the engine has taken the last sample, for it
// to leave the device.
constexpr long kMostLatencyMillis = 500;

std::atomic<const WasapiOutputWatch*> installedWatch{nullptr};

// What the outputs of one factory share.
struct Devices {
  explicit Devices(std::shared_ptr<const SoundRouting> routing) : routing(std::move(routing)) {}
  const std::shared_ptr<const SoundRouting> routing;
  EndpointWatch endpoints;
};

// count samples times gainPermille / 1000 into the device's buffer.
void scaleInto(const std::int16_t* samples, std::size_t count, int gainPermille, BYTE* out) {
  if (gainPermille == 1000) {
    std::memcpy(out, samples, count * sizeof(std::int16_t));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    const auto scaled = static_cast<std::int16_t>(samples[i] * gainPermille / 1000);
    std::memcpy(out + i * sizeof scaled, &scaled, sizeof scaled);
  }
}

class WasapiOutput final : public AudioOutput {
 public:
  explicit WasapiOutput(std::shared_ptr<Devices> devices)
      : devices_(std::move(devices)),
        playedAt_(Clock::now()),
        stopped_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        wanted_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  WasapiOutput(const WasapiOutput&) = delete;
  WasapiOutput& operator=(const WasapiOutput&) = delete;
  ~WasapiOutput() override {
    reset();
    dropStream();
    // Only now that no stream can set it.
    if (wanted_ != nullptr) CloseHandle(wanted_);
    if (stopped_ != nullptr) CloseHandle(stopped_);
  }

  bool open(int rate, int channels) override;
  bool write(const std::int16_t* samples, std::size_t frames) override;
  bool drain() override;
  void pause(bool paused) override;
  void reset() override;
  void close() override;

 private:
  // Hands the device as much of samples as it has room for; *taken says
  // how many frames went. Starts the stream once something went, unless
  // paused. False when the stream failed or was reset.
  bool handOver(const std::int16_t* samples, std::size_t frames, std::size_t* taken)
      EXCLUDES(mutex_);
  bool startLocked() REQUIRES(mutex_);
  // Sleeps until the device wants audio (true), or reset or the loss of
  // the device (false); false too once the clip has made no progress since
  // `progress` for the stall limit. Time paused does not count.
  bool waitForDevice(Clock::time_point progress);
  // Sleeps for `millis` unless reset or the device's loss comes first.
  bool sleepUnlessEnded(DWORD millis);
  void dropStream() EXCLUDES(mutex_);

  const std::shared_ptr<Devices> devices_;
  const Clock::time_point playedAt_;
  const HANDLE stopped_;  // manual reset: set by reset, for good
  const HANDLE wanted_;   // auto reset: set by the engine each period
  std::atomic<bool> reset_{false};
  std::atomic<bool> paused_{false};
  std::atomic<Clock::time_point> resumedAt_{};

  Mutex mutex_;
  RenderStream stream_ GUARDED_BY(mutex_);
  bool running_ GUARDED_BY(mutex_) = false;    // started and not stopped since
  bool handedAny_ GUARDED_BY(mutex_) = false;  // this clip's samples are in the stream
  bool sounded_ GUARDED_BY(mutex_) = false;    // this clip's stream has been started

  // The worker's own.
  std::optional<ProAudioThread> feeding_;  // from open to close
  bool openedBefore_ = false;
  std::shared_ptr<DeviceLoss> loss_;
  int channels_ = 0;
  int gainPermille_ = 1000;
  UINT32 bufferFrames_ = 0;
  Clock::duration stallLimit_ = kStallLimit;
  long latencyMillis_ = 0;
};

bool WasapiOutput::open(int rate, int channels) {
  if (reset_ || stopped_ == nullptr || wanted_ == nullptr) return false;
  if (rate <= 0 || channels <= 0) return false;
  // The first clip counts from its play(); a following one (the next entry
  // of a playlist) from its own open.
  const Clock::time_point deadline = (openedBefore_ ? Clock::now() : playedAt_) + kStartLimit;
  openedBefore_ = true;
  const SoundRoute route = devices_->routing->get();
  EndpointWatch& endpoints = devices_->endpoints;
  auto device = endpoints.device(route.outputSink);
  std::optional<RenderStream> stream;
  if (device) stream = openRenderStream(device.get(), rate, channels, wanted_);
  if (!stream && route.outputSink.empty()) {
    // The default device kept since an earlier clip may have gone.
    endpoints.forgetDefault();
    device = endpoints.device(route.outputSink);
    if (device) stream = openRenderStream(device.get(), rate, channels, wanted_);
  }
  if (!stream || Clock::now() > deadline) return false;

  loss_ = std::make_shared<DeviceLoss>(endpointIdOf(device.get()));
  if (loss_->event() == nullptr) return false;
  endpoints.watchLoss(loss_);
  channels_ = channels;
  gainPermille_ = std::clamp(route.volumePercent, 0, 100) * 10;
  bufferFrames_ = stream->bufferFrames;
  stallLimit_ = kStallLimit + 2 * std::chrono::microseconds(stream->periodMicros);
  REFERENCE_TIME latency = 0;  // 100 ns units
  if (SUCCEEDED(stream->client->GetStreamLatency(&latency))) {
    latencyMillis_ = std::clamp(static_cast<long>(latency / 10000), 0L, kMostLatencyMillis);
  }
  const long periodMicros = stream->periodMicros;
  const bool smallestPeriod = stream->smallestPeriod;
  {
    MutexLock lock(mutex_);
    // A reset that came while the stream was being made did not see it.
    if (reset_) return false;
    stream_ = std::move(*stream);
    running_ = handedAny_ = sounded_ = false;
  }
  feeding_.emplace();
  if (const WasapiOutputWatch* watch = installedWatch; watch && watch->opened) {
    watch->opened(Clock::now(), periodMicros,
                  static_cast<long>(1000000LL * bufferFrames_ / static_cast<unsigned>(rate)),
                  smallestPeriod);
  }
  return true;
}

bool WasapiOutput::startLocked() {
  if (running_ || !handedAny_ || paused_ || reset_) return true;
  if (FAILED(stream_.client->Start())) return false;
  running_ = true;
  if (!sounded_) {
    sounded_ = true;
    if (const WasapiOutputWatch* watch = installedWatch; watch && watch->firstSamples) {
      watch->firstSamples(Clock::now());
    }
  }
  return true;
}

bool WasapiOutput::handOver(const std::int16_t* samples, std::size_t frames, std::size_t* taken) {
  MutexLock lock(mutex_);
  if (reset_ || !stream_.client) return false;
  UINT32 padding = 0;
  if (FAILED(stream_.client->GetCurrentPadding(&padding))) return false;
  const UINT32 room = bufferFrames_ - std::min(padding, bufferFrames_);
  const auto count = static_cast<UINT32>(std::min<std::size_t>(room, frames));
  if (count > 0) {
    BYTE* data = nullptr;
    if (FAILED(stream_.render->GetBuffer(count, &data))) return false;
    scaleInto(samples, std::size_t{count} * static_cast<std::size_t>(channels_), gainPermille_,
              data);
    if (FAILED(stream_.render->ReleaseBuffer(count, 0))) return false;
    handedAny_ = true;
  }
  *taken = count;
  return startLocked();
}

bool WasapiOutput::waitForDevice(Clock::time_point progress) {
  const HANDLE events[] = {stopped_, loss_->event(), wanted_};
  for (;;) {
    const Clock::time_point now = Clock::now();
    // A paused clip is not late, nor one just resumed.
    if (paused_) progress = now;
    progress = std::max(progress, resumedAt_.load());
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(progress + stallLimit_ - now);
    if (left.count() <= 0) return false;
    const DWORD woken = WaitForMultipleObjects(3, events, FALSE, static_cast<DWORD>(left.count()));
    if (woken == WAIT_OBJECT_0 + 2) return !reset_;
    if (woken != WAIT_TIMEOUT || reset_) return false;
  }
}

bool WasapiOutput::sleepUnlessEnded(DWORD millis) {
  const HANDLE events[] = {stopped_, loss_->event()};
  return WaitForMultipleObjects(2, events, FALSE, millis) == WAIT_TIMEOUT && !reset_;
}

bool WasapiOutput::write(const std::int16_t* samples, std::size_t frames) {
  if (reset_ || channels_ == 0) return false;
  const auto channels = static_cast<std::size_t>(channels_);
  std::size_t done = 0;
  Clock::time_point progress = Clock::now();
  for (;;) {
    std::size_t taken = 0;
    if (!handOver(samples + done * channels, frames - done, &taken)) return false;
    if (taken > 0) progress = Clock::now();
    done += taken;
    if (done == frames) return true;
    if (!waitForDevice(progress)) return false;
  }
}

bool WasapiOutput::drain() {
  if (reset_ || channels_ == 0) return false;
  Clock::time_point progress = Clock::now();
  UINT32 left = bufferFrames_;
  for (;;) {
    {
      MutexLock lock(mutex_);
      if (reset_ || !stream_.client) return false;
      UINT32 padding = 0;
      if (FAILED(stream_.client->GetCurrentPadding(&padding))) return false;
      if (padding == 0) break;
      if (padding < left) progress = Clock::now();
      left = padding;
      if (!startLocked()) return false;
    }
    if (!waitForDevice(progress)) return false;
  }
  // The engine has taken the last sample; it leaves the device one stream
  // latency later, and stopping the stream before then would cut it off.
  return sleepUnlessEnded(static_cast<DWORD>(latencyMillis_));
}

void WasapiOutput::pause(bool paused) {
  MutexLock lock(mutex_);
  paused_ = paused;
  if (reset_ || !stream_.client) return;
  if (!paused) {
    resumedAt_ = Clock::now();
    startLocked();
    // The worker counts its stall limit from now.
    SetEvent(wanted_);
  } else if (running_ && SUCCEEDED(stream_.client->Stop())) {
    running_ = false;
  }
}

void WasapiOutput::reset() {
  if (reset_.exchange(true)) return;
  if (stopped_ != nullptr) SetEvent(stopped_);
  MutexLock lock(mutex_);
  if (!stream_.client) return;
  stream_.client->Stop();
  stream_.client->Reset();
  running_ = false;
}

void WasapiOutput::close() {
  dropStream();
  feeding_.reset();
  loss_.reset();
  channels_ = 0;
}

void WasapiOutput::dropStream() {
  MutexLock lock(mutex_);
  if (running_) stream_.client->Stop();
  running_ = false;
  stream_.render.reset();
  stream_.client.reset();
}

}  // namespace

OutputFactory wasapiOutputs(std::shared_ptr<const SoundRouting> routing) {
  if (!routing) routing = std::make_shared<SoundRouting>();
  auto devices = std::make_shared<Devices>(std::move(routing));
  return [devices]() -> std::unique_ptr<AudioOutput> {
    return std::make_unique<WasapiOutput>(devices);
  };
}

void watchWasapiOutputs(const WasapiOutputWatch* watch) { installedWatch = watch; }

}  // namespace ravelko
