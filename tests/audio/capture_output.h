// An output double that records every call in order, for exact checks of
// what the player hands the device.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "audio/audio_output.h"
#include "platform/mutex.h"

namespace ravelko::testing {

struct CaptureEvent {
  enum Kind { kOpen, kWrite, kDrain, kPause, kResume, kReset, kClose } kind;
  std::vector<std::int16_t> samples;  // kWrite
  int rate = 0;                       // kOpen
  int channels = 0;                   // kOpen
};

// What one output saw. Shared between the output (owned by the player) and
// the test, so it outlives the player.
class CaptureLog {
 public:
  std::vector<CaptureEvent> events() const EXCLUDES(mutex_);
  std::size_t count(CaptureEvent::Kind kind) const EXCLUDES(mutex_);
  std::vector<std::int16_t> written() const EXCLUDES(mutex_);  // all samples, in order
  // Waits until an event of this kind has been recorded; false after a
  // generous limit (a hang, not a speed check).
  bool waitFor(CaptureEvent::Kind kind) const EXCLUDES(mutex_);

 private:
  friend class CaptureOutput;
  bool seen(CaptureEvent::Kind kind) const REQUIRES(mutex_);
  mutable Mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<CaptureEvent> events_ GUARDED_BY(mutex_);
  bool reset_ GUARDED_BY(mutex_) = false;
};

struct CaptureOptions {
  // Writes past this many frames wait until reset, like a device whose
  // buffer is full and that has stopped consuming.
  std::size_t capacityFrames = SIZE_MAX;
  // Each write takes this long, like a device consuming in real time.
  std::chrono::microseconds writeTime{0};
};

class CaptureOutput final : public AudioOutput {
 public:
  CaptureOutput(std::shared_ptr<CaptureLog> log, CaptureOptions options)
      : log_(std::move(log)), options_(options) {}
  bool open(int rate, int channels) override;
  bool write(const std::int16_t* samples, std::size_t frames) override;
  bool drain() override;
  void pause(bool paused) override;
  void reset() override;
  void close() override;

 private:
  void record(CaptureEvent event);
  std::shared_ptr<CaptureLog> log_;
  CaptureOptions options_;
  int channels_ = 0;
  std::size_t frames_ = 0;
};

// A factory for the player that keeps every log it hands out, in order.
class CaptureFactory {
 public:
  explicit CaptureFactory(CaptureOptions options = {}) : options_(options) {}
  OutputFactory factory() EXCLUDES(mutex_);
  std::shared_ptr<CaptureLog> log(std::size_t index) const EXCLUDES(mutex_);
  std::size_t made() const EXCLUDES(mutex_);

 private:
  CaptureOptions options_;
  mutable Mutex mutex_;
  std::vector<std::shared_ptr<CaptureLog>> logs_ GUARDED_BY(mutex_);
};

}  // namespace ravelko::testing
