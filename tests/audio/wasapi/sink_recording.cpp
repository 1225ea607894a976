/*
 * Turns the raw 16-bit stereo recording into a Heard summary and reads the growing recording file.
 * hear() cuts samples into 10 ms windows and counts those loud on either channel, with gaps,
 * trailing quiet, level and pitch taken over them. since() reads frames from an offset that
 * frames() gave before a test made sound, and waitFor polls since() and hear() every 50 ms until a
 * condition holds or the limit passes.
 */
#include "tests/audio/wasapi/sink_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace ravelko::testing {
namespace {

// 44100 / 100 = 441 frames, so each window counts as 0.01 s and window counts are divided by 100.
constexpr std::size_t kWindow = kSinkRate / 100;  // frames in 10 ms
constexpr double kLoudRms = 0.02;                 // about -34 dBFS

double rmsOf(const std::int16_t* stereo, std::size_t frames, int channel) {
  double sum = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double sample = stereo[2 * i + static_cast<std::size_t>(channel)] / 32768.0;
    sum += sample * sample;
  }
  // Samples are scaled so full scale is 1; no frames gives 0 rather than dividing by zero.
  return frames == 0 ? 0 : std::sqrt(sum / static_cast<double>(frames));
}

}  // namespace

Heard hear(const std::vector<std::int16_t>& stereo) {
  Heard heard;
  // Frames left over after whole windows are ignored: 1000 samples are 500 frames, one window.
  const std::size_t windows = stereo.size() / 2 / kWindow;
  // first equal to windows means no sound yet; gap counts quiet windows since the last loud one.
  std::size_t first = windows, last = 0, gap = 0, loud = 0;
  double squares[2] = {0, 0};
  // Samples between rising zero crossings inside the sound: their median
  // is the pitch's period, whatever gaps the sound has.
  std::vector<std::size_t> periods;
  std::size_t lastCrossing = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const std::int16_t* at = stereo.data() + 2 * w * kWindow;
    const double left = rmsOf(at, kWindow, 0), right = rmsOf(at, kWindow, 1);
    if (std::max(left, right) < kLoudRms) {
      ++gap;
      continue;
    }
    // Quiet before the first sound is not a gap; quiet after the last sound goes to quietAfter
    // instead.
    if (first < windows) heard.longestGap = std::max(heard.longestGap, gap / 100.0);
    first = std::min(first, w);
    last = w;
    gap = 0;
    ++loud;
    squares[0] += left * left;
    squares[1] += right * right;
    for (std::size_t i = 1; i < kWindow; ++i) {
      // Both channels are summed, and a rising crossing is a negative sum followed by a
      // non-negative one, looked for only inside a window.
      const int before = at[2 * (i - 1)] + at[2 * (i - 1) + 1], now = at[2 * i] + at[2 * i + 1];
      if (before >= 0 || now < 0) continue;
      const std::size_t crossing = w * kWindow + i;
      if (lastCrossing != 0) periods.push_back(crossing - lastCrossing);
      lastCrossing = crossing;
    }
  }
  if (loud == 0) return heard;
  heard.loudSeconds = loud / 100.0;
  // With 100 windows and the last loud one at 69, 30 quiet windows give 0.3 s.
  heard.quietAfter = static_cast<double>(windows - 1 - last) / 100.0;
  if (!periods.empty()) {
    std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
    // With an even count this takes the upper middle period; a median period of 100 samples gives
    // 441 Hz.
    heard.hertz = kSinkRate / static_cast<double>(periods[periods.size() / 2]);
  }
  // Two loud windows of RMS 0.3 and 0.4 give sqrt((0.09 + 0.16) / 2), about 0.354.
  heard.level = std::sqrt(std::max(squares[0], squares[1]) / static_cast<double>(loud));
  return heard;
}

std::optional<SinkRecording> SinkRecording::fromEnvironment() {
  const char* path = std::getenv("RAVELKO_WASAPI_RECORDING");
  if (path == nullptr || *path == '\0') return std::nullopt;
  return SinkRecording(path);
}

std::size_t SinkRecording::frames() const {
  std::ifstream file(path_, std::ios::binary | std::ios::ate);
  // Four bytes per frame; a partial frame is dropped, and an unopenable file gives 0.
  return file ? static_cast<std::size_t>(file.tellg()) / 4 : 0;
}

std::vector<std::int16_t> SinkRecording::since(std::size_t from) const {
  std::ifstream file(path_, std::ios::binary);
  std::vector<std::int16_t> samples;
  if (!file) return samples;
  file.seekg(static_cast<std::streamoff>(from * 4));
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  samples.resize(bytes.size() / 4 * 2);
  // Bytes are copied as they lie, so samples take the machine's byte order.
  std::copy_n(bytes.data(), samples.size() * 2, reinterpret_cast<char*>(samples.data()));
  return samples;
}

template <class Enough>
Heard SinkRecording::waitFor(std::size_t from, std::chrono::milliseconds limit,
                             Enough enough) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const Heard heard = hear(since(from));
    // The condition is checked before the deadline, so the last look is returned even on timeout,
    // and a zero limit still gives one look.
    if (enough(heard) || std::chrono::steady_clock::now() >= until) return heard;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

Heard SinkRecording::waitForEnd(std::size_t from, double quietSeconds,
                                std::chrono::milliseconds limit) const {
  return waitFor(from, limit, [&](const Heard& heard) {
    // With no sound hear() leaves quietAfter at 0, so without the loudness check a quietSeconds of
    // 0 would pass before any sound.
    return heard.loudSeconds > 0 && heard.quietAfter >= quietSeconds;
  });
}

Heard SinkRecording::waitForSound(std::size_t from, double loudSeconds,
                                  std::chrono::milliseconds limit) const {
  return waitFor(from, limit,
                 [&](const Heard& heard) { return heard.loudSeconds >= loudSeconds; });
}

}  // namespace ravelko::testing
