// What the test session's sink played, as the monitor's recorder wrote it:
// a raw file of 16-bit stereo frames at 44100 Hz, growing while the tests
// run, named to the tests (as a Windows path) by RAVELKO_WASAPI_RECORDING.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ravelko::testing {

constexpr int kSinkRate = 44100;

// A stretch of the recording, told as sound.
struct Heard {
  double loudSeconds = 0;     // 10 ms windows with sound in them
  double longestGap = 0;      // the longest quiet between the first and the last sound
  double quietAfter = 0;      // quiet since the last sound
  double hertz = 0;           // from the spacing of the sound's zero crossings
  double level = 0;           // RMS of the louder channel over the sound, 0..1
};

Heard hear(const std::vector<std::int16_t>& stereo);

class SinkRecording {
 public:
  // Nothing when the variable is not set (the tests then skip).
  static std::optional<SinkRecording> fromEnvironment();

  // Frames recorded so far: where a test's sound will start.
  std::size_t frames() const;
  // The frames from `from` on.
  std::vector<std::int16_t> since(std::size_t from) const;
  // What was heard from `from` on, once some sound and then quietSeconds
  // of quiet have been recorded, or once `limit` has passed.
  Heard waitForEnd(std::size_t from, double quietSeconds,
                   std::chrono::milliseconds limit = std::chrono::seconds(8)) const;
  // What was heard from `from` on, once loudSeconds of sound have been
  // recorded, or once `limit` has passed.
  Heard waitForSound(std::size_t from, double loudSeconds,
                     std::chrono::milliseconds limit = std::chrono::seconds(8)) const;

 private:
  explicit SinkRecording(std::string path) : path_(std::move(path)) {}
  template <class Enough>
  Heard waitFor(std::size_t from, std::chrono::milliseconds limit, Enough enough) const;

  std::string path_;
};

}  // namespace ravelko::testing
