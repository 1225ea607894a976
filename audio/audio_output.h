// The sound device as the player sees it: a PCM sink of 16-bit interleaved
// samples that can be paused and cut off at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace ravelko {

// Threads: one worker thread calls open, write, drain and close, in that
// order (and again in that order for a following clip). pause and reset may
// come from any other thread at any moment between construction and
// destruction, also before open and after close. reset is the way out of every wait: once it has been
// called, every call in progress and every later open, write and drain
// returns false promptly, whatever state the device or sound server is in.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the device for `rate` Hz, `channels` interleaved channels of
  // signed 16-bit native-endian samples. False when it cannot.
  virtual bool open(int rate, int channels) = 0;
  // Queues `frames` frames; waits for room. False on failure or after reset.
  virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
  // Waits until the last queued sample has been played. False as for write.
  virtual bool drain() = 0;
  // true: the device stops at its current sample at once; false: it goes on.
  virtual void pause(bool paused) = 0;
  // Discards queued audio, silences the device and ends every wait for good.
  virtual void reset() = 0;
  // Undoes open; stops the device's sound if any is left. Safe without open.
  // Never waits on the sound server.
  virtual void close() = 0;
};

// Makes a fresh, unopened output for one player.
using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

}  // namespace ravelko
