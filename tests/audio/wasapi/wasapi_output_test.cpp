// The WASAPI output on a real device path: Wine's audio driver playing into
// the test session's PulseAudio null sink, whose monitor is recorded
// (run-wasapi-tests.sh). What the sink heard is told as sound (length,
// pitch, level, gaps); the exact samples are the capture-output tests'.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/wasapi/render_devices.h"
#include "audio/wasapi/wasapi_output.h"
#include "tests/audio/clip_variants.h"
#include "tests/audio/wasapi/sink_recording.h"

namespace ravelko::testing {
namespace {

using namespace std::chrono_literals;

constexpr double kAmplitude = 0.5;

std::vector<std::int16_t> tone(double hertz, double seconds, int rate, int channels) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<std::int16_t> samples;
  samples.reserve(frames * static_cast<std::size_t>(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double phase = 2 * std::numbers::pi * hertz * static_cast<double>(i) / rate;
    const auto sample = static_cast<std::int16_t>(std::lround(kAmplitude * 32767 * std::sin(phase)));
    for (int c = 0; c < channels; ++c) samples.push_back(sample);
  }
  return samples;
}

// Writes samples in the player's pieces (about 26 ms, an MPEG frame).
bool writeInPieces(AudioOutput& output, const std::vector<std::int16_t>& samples, int channels) {
  const auto step = static_cast<std::size_t>(1152 * channels);
  for (std::size_t at = 0; at < samples.size(); at += step) {
    const std::size_t count = std::min(step, samples.size() - at);
    if (!output.write(samples.data() + at, count / static_cast<std::size_t>(channels))) {
      return false;
    }
  }
  return true;
}

// Runs call on a thread of its own; false when it has not returned within
// the hang limit (then the process ends: a hung call cannot be joined).
bool returns(const std::function<void()>& call) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(10s) == std::future_status::ready) return true;
  ADD_FAILURE() << "the call hung";
  std::fflush(nullptr);
  std::_Exit(1);
}

// The sink heard a tone of `seconds` whole: not cut short, not repeated.
// Gaps on a loaded machine (the sound server's own) spread it over more
// 10 ms windows, never fewer.
void expectWhole(const Heard& heard, double seconds) {
  EXPECT_GE(heard.loudSeconds, seconds - 0.05);
  EXPECT_LE(heard.loudSeconds, seconds * 1.25 + 0.05);
}

std::shared_ptr<SoundRouting> routeTo(std::string sink, int volumePercent = 100) {
  auto routing = std::make_shared<SoundRouting>();
  routing->set(SoundRoute{std::move(sink), "", volumePercent});
  return routing;
}

class WasapiOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recording_ = SinkRecording::fromEnvironment();
    if (!recording_) GTEST_SKIP() << "no sink recording: run through run-wasapi-tests.sh";
  }
  std::optional<SinkRecording> recording_;
};

struct ToneCase {
  int rate;
  int channels;
  double hertz;
  int volumePercent;
};

class ToneTest : public WasapiOutputTest, public ::testing::WithParamInterface<ToneCase> {};

// The engine converts the clip's rate and channels to the device's, and the
// route's volume scales the samples.
TEST_P(ToneTest, IsHeardAtTheSinkAtItsPitchAndLevel) {
  const ToneCase c = GetParam();
  const auto samples = tone(c.hertz, 0.6, c.rate, c.channels);
  auto output = wasapiOutputs(routeTo("", c.volumePercent))();
  const std::size_t from = recording_->frames();
  ASSERT_TRUE(output->open(c.rate, c.channels));
  ASSERT_TRUE(writeInPieces(*output, samples, c.channels));
  ASSERT_TRUE(output->drain());
  output->close();
  const Heard heard = recording_->waitForEnd(from, 0.3);
  expectWhole(heard, 0.6);
  EXPECT_NEAR(heard.hertz, c.hertz, c.hertz * 0.03);
  const double expected = kAmplitude / std::sqrt(2.0) * c.volumePercent / 100;
  EXPECT_NEAR(20 * std::log10(heard.level / expected), 0, 1.5)
      << "level " << heard.level << " expected " << expected;
}

INSTANTIATE_TEST_SUITE_P(Formats, ToneTest,
                         ::testing::Values(ToneCase{48000, 2, 440, 100},
                                           ToneCase{44100, 2, 1000, 50},
                                           ToneCase{22050, 1, 660, 100}));

// Drain returns once the last sample has been played: the stream closed
// right after it has let the whole tone out, and it took the tone's length.
TEST_F(WasapiOutputTest, DrainReturnsAfterTheLastSample) {
  const auto samples = tone(440, 0.5, 48000, 2);
  auto output = wasapiOutputs(routeTo(""))();
  const std::size_t from = recording_->frames();
  ASSERT_TRUE(output->open(48000, 2));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(writeInPieces(*output, samples, 2));
  ASSERT_TRUE(output->drain());
  const auto took = std::chrono::steady_clock::now() - start;
  output->close();
  EXPECT_GE(took, 500ms);
  expectWhole(recording_->waitForEnd(from, 0.3), 0.5);
}

// Pause holds the clip where it is and resume plays the rest: a gap as long
// as the pause at least, and the whole tone heard around it, no more.
TEST_F(WasapiOutputTest, PauseStopsTheSoundAndResumeContinuesIt) {
  const auto samples = tone(440, 1.2, 48000, 2);
  auto output = wasapiOutputs(routeTo(""))();
  const std::size_t from = recording_->frames();
  ASSERT_TRUE(output->open(48000, 2));
  std::atomic<bool> played{false};
  std::thread writer([&] { played = writeInPieces(*output, samples, 2) && output->drain(); });
  recording_->waitForSound(from, 0.2);
  output->pause(true);
  std::this_thread::sleep_for(700ms);
  output->pause(false);
  ASSERT_TRUE(returns([&] { writer.join(); }));
  EXPECT_TRUE(played);
  output->close();
  const Heard heard = recording_->waitForEnd(from, 0.3);
  expectWhole(heard, 1.2);
  EXPECT_GE(heard.longestGap, 0.6);
}

// Reset ends a write waiting for room and silences the device, for good.
TEST_F(WasapiOutputTest, ResetDuringAWriteEndsItAndSilences) {
  const auto samples = tone(440, 5, 48000, 2);
  auto output = wasapiOutputs(routeTo(""))();
  const std::size_t from = recording_->frames();
  ASSERT_TRUE(output->open(48000, 2));
  std::atomic<bool> wrote{true};
  std::thread writer([&] { wrote = output->write(samples.data(), samples.size() / 2); });
  recording_->waitForSound(from, 0.2);
  output->reset();
  ASSERT_TRUE(returns([&] { writer.join(); }));
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(output->write(samples.data(), 100));
  EXPECT_FALSE(output->drain());
  output->close();
  EXPECT_FALSE(output->open(48000, 2));
  const Heard heard = recording_->waitForEnd(from, 0.5);
  EXPECT_LT(heard.loudSeconds, 1.5);
}

// Reset also ends the wait of a paused clip, which makes no progress.
TEST_F(WasapiOutputTest, ResetEndsTheWaitOfAPausedClip) {
  const auto samples = tone(440, 3, 48000, 2);
  auto output = wasapiOutputs(routeTo(""))();
  ASSERT_TRUE(output->open(48000, 2));
  output->pause(true);
  std::atomic<bool> wrote{true};
  std::thread writer([&] { wrote = writeInPieces(*output, samples, 2); });
  std::this_thread::sleep_for(400ms);
  output->reset();
  ASSERT_TRUE(returns([&] { writer.join(); }));
  EXPECT_FALSE(wrote);
}

// A clip sent to a listed device by its id plays there.
TEST_F(WasapiOutputTest, PlaysOnTheRenderDeviceTheRouteNames) {
  const auto devices = renderDevices();
  ASSERT_FALSE(devices.empty());
  for (const auto& device : devices) {
    EXPECT_FALSE(device.id.empty());
    EXPECT_FALSE(device.name.empty());
  }
  auto output = wasapiOutputs(routeTo(devices.front().id))();
  const std::size_t from = recording_->frames();
  ASSERT_TRUE(output->open(44100, 2));
  ASSERT_TRUE(writeInPieces(*output, tone(880, 0.3, 44100, 2), 2));
  ASSERT_TRUE(output->drain());
  output->close();
  EXPECT_NEAR(recording_->waitForEnd(from, 0.3).hertz, 880, 880 * 0.03);
}

// A clip whose stream would be ready only after the start limit from its
// play() is dropped (it would sound late); the next clip opens as usual.
TEST_F(WasapiOutputTest, AClipOpenedAfterTheStartLimitIsDropped) {
  const auto outputs = wasapiOutputs(routeTo(""));
  auto late = outputs();
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(late->open(48000, 2));
  late->close();
  auto onTime = outputs();
  EXPECT_TRUE(onTime->open(48000, 2));
  onTime->close();
}

// The engine's player on it: a clip file decoded and played on the player's
// own worker thread (which enters COM there), and removal from the calling
// thread cutting the next one off.
TEST_F(WasapiOutputTest, ThePlayerPlaysAClipOnItsWorkerAndRemovalCutsItOff) {
  const auto file = std::filesystem::temp_directory_path() / "ravelko-wasapi-steady-500.wav";
  {
    std::ofstream out(file, std::ios::binary);
    out << fixtureBytes("steady_500.wav");  // 0.8 s of 500 Hz
  }
  AudioPlayer player(wasapiOutputs(routeTo("")));
  std::size_t from = recording_->frames();
  player.play(file.string());
  Heard heard = recording_->waitForEnd(from, 0.3);
  expectWhole(heard, 0.8);
  EXPECT_NEAR(heard.hertz, 500, 500 * 0.03);

  from = recording_->frames();
  player.play(file.string());
  recording_->waitForSound(from, 0.2);
  ASSERT_TRUE(returns([&] { player.removeCurrent(); }));
  EXPECT_LT(recording_->waitForEnd(from, 0.3).loudSeconds, 0.7);
  std::filesystem::remove(file);
}

// Starts the Unix command the test script names (through Wine's
// CreateProcess), without waiting for it: Wine gives no handle to wait on.
bool startCommand(const char* variable) {
  const char* command = std::getenv(variable);
  if (command == nullptr) return false;
  std::string line = command;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// A device removed under a playing clip ends the clip's write in silence,
// not in a hang, and the next clip plays on the default device.
TEST_F(WasapiOutputTest, AClipOnARemovedDeviceEndsAndTheNextPlays) {
  const char* spareName = std::getenv("RAVELKO_WASAPI_SPARE_NAME");
  if (spareName == nullptr) GTEST_SKIP() << "no spare device";
  std::string spare;
  for (const auto& device : renderDevices()) {
    if (device.name.find(spareName) != std::string::npos) spare = device.id;
  }
  if (spare.empty()) GTEST_SKIP() << "the spare device is gone (an earlier run removed it)";
  const auto samples = tone(440, 10, 48000, 2);
  auto output = wasapiOutputs(routeTo(spare))();
  ASSERT_TRUE(output->open(48000, 2));
  std::atomic<bool> wrote{true};
  std::thread writer([&] { wrote = writeInPieces(*output, samples, 2); });
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(startCommand("RAVELKO_WASAPI_UNPLUG"));
  ASSERT_TRUE(returns([&] { writer.join(); }));
  EXPECT_FALSE(wrote);
  output->close();

  auto next = wasapiOutputs(routeTo(""))();
  const std::size_t from = recording_->frames();
  ASSERT_TRUE(next->open(48000, 2));
  ASSERT_TRUE(writeInPieces(*next, tone(440, 0.3, 48000, 2), 2));
  ASSERT_TRUE(next->drain());
  next->close();
  expectWhole(recording_->waitForEnd(from, 0.3), 0.3);
}

// Calls out of the usual order, which need no sound at all: each returns,
// and none crashes.
TEST(WasapiOutputOrder, CallsOutOfOrderAreSafe) {
  const auto outputs = wasapiOutputs(routeTo(""));
  const std::int16_t silence[4] = {};
  struct Case {
    const char* what;
    std::function<void(AudioOutput&)> calls;
    bool opens;  // whether a following open may succeed
  } cases[] = {
      {"close without open", [](AudioOutput& o) { o.close(); o.close(); }, true},
      {"pause without open", [](AudioOutput& o) { o.pause(true); o.pause(false); }, true},
      {"write and drain without open",
       [&](AudioOutput& o) {
         EXPECT_FALSE(o.write(silence, 2));
         EXPECT_FALSE(o.drain());
       },
       true},
      {"reset before open", [](AudioOutput& o) { o.reset(); o.reset(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto output = outputs();
    ASSERT_TRUE(returns([&] { c.calls(*output); }));
    if (!c.opens) {
      EXPECT_FALSE(output->open(48000, 2));
    }
    output->close();
  }
}

// An endpoint that does not exist: open says no at once, and the output
// stays safe to use.
TEST(WasapiOutputOrder, AnUnknownEndpointFailsOpenCleanly) {
  auto output = wasapiOutputs(routeTo("{0.0.0.00000000}.{no-such-endpoint}"))();
  bool opened = true;
  ASSERT_TRUE(returns([&] { opened = output->open(48000, 2); }));
  EXPECT_FALSE(opened);
  const std::int16_t silence[4] = {};
  EXPECT_FALSE(output->write(silence, 2));
  EXPECT_FALSE(output->drain());
  output->close();
}

}  // namespace
}  // namespace ravelko::testing
