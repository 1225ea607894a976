// End to end on a real sound server: the test session's PulseAudio daemon
// with a null sink, whose monitor parec records. Run under
// tools/test-session.sh; skipped when no server is given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/pulse/pulse_output.h"
#include "tests/audio/reference_decode.h"

extern char** environ;

namespace ravelko::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;  // the session's null sink

// A child process this test started and ends itself.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::string& stdoutFile = "") {
    std::vector<char*> argv;
    for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1,
                                     stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(SIGTERM); }
  pid_t pid() const { return pid_; }
  void stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, SIGCONT);
    kill(pid_, signal);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

bool serverAnswers() { return std::system("pactl info >/dev/null 2>&1") == 0; }

bool waitForServer() {
  for (int i = 0; i < 200; ++i) {
    if (serverAnswers()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

std::vector<float> monoOf(const std::vector<std::int16_t>& stereo) {
  std::vector<float> mono(stereo.size() / 2);
  for (std::size_t i = 0; i < mono.size(); ++i) {
    mono[i] = (static_cast<float>(stereo[2 * i]) + static_cast<float>(stereo[2 * i + 1])) / 2;
  }
  return mono;
}

struct Match {
  std::size_t offset = 0;
  double correlation = 0;
};
Match bestMatch(const std::vector<float>& recording, const std::vector<float>& window);

// Records the sink's monitor from construction to heard().
class Recording {
 public:
  explicit Recording(const std::string& name, const std::string& sink = "ravelko_sink")
      : file_(std::string(std::getenv("RAVELKO_SESSION_DIR")) + "/" + name + ".raw"),
        parec_({"parec", "--raw", "-d", sink + ".monitor", "--format=s16le", "--rate=44100",
                "--channels=2", "--latency-msec=10"},
               file_) {
    // The monitor of a null sink streams silence from the start, so bytes
    // in the file mean the recording runs.
    struct stat info {};
    for (int i = 0; i < 400 && (stat(file_.c_str(), &info) != 0 || info.st_size == 0); ++i) {
      std::this_thread::sleep_for(10ms);
    }
  }
  std::vector<float> heard() {
    std::this_thread::sleep_for(150ms);  // let the last samples through
    parec_.stop(SIGINT);
    return soFar();
  }
  // Waits until the window sounds. How soon a sound reaches the monitor
  // depends on the sink's schedule (an idle null sink wakes rarely), so a
  // test that must act while a clip sounds waits for it to be heard. When
  // it never is, says what was: silence (the clip was dropped) or sound
  // that matched only in part (a gap in the stream).
  ::testing::AssertionResult waitUntilHeard(const std::vector<float>& window) {
    // Each look searches what came since the last one (with a window's
    // overlap), so a slow look (a sanitizer build) misses nothing.
    std::size_t searched = 0;
    double closest = 0;
    float loudest = 0;
    for (int i = 0; i < 500; ++i) {
      const auto all = soFar();
      const std::size_t from = searched > window.size() ? searched - window.size() : 0;
      if (all.size() >= from + window.size()) {
        const std::vector<float> fresh(all.begin() + static_cast<long>(from), all.end());
        const double correlation = bestMatch(fresh, window).correlation;
        if (correlation > 0.95) return ::testing::AssertionSuccess();
        closest = std::max(closest, correlation);
        for (float v : fresh) loudest = std::max(loudest, std::abs(v));
        searched = all.size();
      }
      std::this_thread::sleep_for(10ms);
    }
    return ::testing::AssertionFailure()
           << "not heard in " << searched / kRate << " s recorded: closest match " << closest
           << ", loudest sample " << loudest;
  }

 private:
  std::vector<float> soFar() const {
    std::ifstream in(file_, std::ios::binary | std::ios::ate);
    const auto size = static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg()));
    std::vector<std::int16_t> samples(size / 4 * 2);  // whole frames only
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(std::int16_t)));
    return monoOf(samples);
  }

  std::string file_;
  Child parec_;
};

// Averages groups of four samples: the clips' tones lie far below the
// lowered Nyquist frequency, and the search gets sixteen times cheaper.
std::vector<float> decimated(const std::vector<float>& samples) {
  std::vector<float> out(samples.size() / 4);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i] = samples[4 * i] + samples[4 * i + 1] + samples[4 * i + 2] + samples[4 * i + 3];
  }
  return out;
}

// Where the window best matches the recording, by normalised correlation;
// the offset in recording samples.
Match bestMatch(const std::vector<float>& fullRecording, const std::vector<float>& fullWindow) {
  const auto recording = decimated(fullRecording);
  const auto window = decimated(fullWindow);
  Match best;
  double windowEnergy = 0;
  for (float v : window) windowEnergy += double(v) * v;
  for (std::size_t at = 0; at + window.size() <= recording.size(); ++at) {
    double dot = 0, energy = 0;
    for (std::size_t i = 0; i < window.size(); ++i) {
      dot += double(window[i]) * recording[at + i];
      energy += double(recording[at + i]) * recording[at + i];
    }
    const double c = energy > 0 ? dot / std::sqrt(windowEnergy * energy) : 0;
    if (c > best.correlation) best = {4 * at, c};
  }
  return best;
}

// A stretch of a clip's decode, from `fromSeconds`, 50 ms long.
std::vector<float> stretchOf(const std::string& clip, double fromSeconds) {
  const auto mono = monoOf(referenceDecode(fixture(clip)).samples);
  const auto from = static_cast<std::size_t>(fromSeconds * kRate);
  return {mono.begin() + static_cast<long>(from),
          mono.begin() + static_cast<long>(from + kRate / 20)};
}

bool waitUntilStopped(const AudioPlayer& player) {
  return player.current() != nullptr && WaitUntilStopped(*player.current(), 10s);
}

template <class F>
std::chrono::milliseconds timed(F f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// What the GUI thread may spend in one call even with the server stalled;
// a bound on hanging, far above what a call normally takes.
constexpr auto kUnblocked = 500ms;

class SoundServer : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("PULSE_SERVER") == nullptr || std::getenv("RAVELKO_SESSION_DIR") == nullptr) {
      GTEST_SKIP() << "needs a sound server: run under tools/test-session.sh";
    }
  }
};

TEST_F(SoundServer, WhatIsHeardIsTheClip) {
  Recording recording("heard");
  AudioPlayer player(pulseOutputs());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));
  const auto heard = recording.heard();
  for (double at : {0.05, 0.2, 0.33}) {
    EXPECT_GT(bestMatch(heard, stretchOf("cbr_44k_stereo_a.mp3", at)).correlation, 0.95)
        << "at " << at << " s";
  }
}

TEST_F(SoundServer, BCutsOffA) {
  Recording recording("cut");
  AudioPlayer player(pulseOutputs());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(recording.waitUntilHeard(stretchOf("cbr_44k_stereo_a.mp3", 0.02)));
  player.play(fixture("cbr_44k_stereo_b.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));
  const auto heard = recording.heard();

  const Match aStart = bestMatch(heard, stretchOf("cbr_44k_stereo_a.mp3", 0.02));
  const Match bStart = bestMatch(heard, stretchOf("cbr_44k_stereo_b.mp3", 0.0));
  const Match bLate = bestMatch(heard, stretchOf("cbr_44k_stereo_b.mp3", 0.3));
  EXPECT_GT(aStart.correlation, 0.95);
  EXPECT_GT(bStart.correlation, 0.95);
  EXPECT_GT(bLate.correlation, 0.95);
  EXPECT_LT(aStart.offset, bStart.offset);
  // A's later part, which would have sounded after B began, is never heard.
  EXPECT_LT(bestMatch(heard, stretchOf("cbr_44k_stereo_a.mp3", 0.33)).correlation, 0.5);
}

// A stopped (SIGSTOP) server answers nothing: play, pause and removal must
// not wait for it, nothing of the removed clips may sound once it goes on,
// and the next play sounds again.
TEST_F(SoundServer, StalledServerBlocksNoCallAndSoundComesBack) {
  const pid_t server = static_cast<pid_t>(std::atoll(std::getenv("RAVELKO_PULSE_PID")));
  AudioPlayer player(pulseOutputs());
  // Stalled while connecting, and stalled while a clip sounds.
  for (bool sounding : {false, true}) {
    SCOPED_TRACE(sounding ? "while sounding" : "while connecting");
    if (sounding) {
      player.play(fixture("cbr_44k_stereo_a.mp3"));
      std::this_thread::sleep_for(100ms);
    }
    kill(server, SIGSTOP);
    EXPECT_LT(timed([&] { player.play(fixture("cbr_44k_stereo_b.mp3")); }), kUnblocked);
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(timed([&] { player.pause(); }), kUnblocked);
    EXPECT_LT(timed([&] { player.play(fixture("cbr_44k_stereo_a.mp3")); }), kUnblocked);
    std::this_thread::sleep_for(200ms);
    EXPECT_LT(timed([&] { player.removeCurrent(); }), kUnblocked);
    kill(server, SIGCONT);
  }
  ASSERT_TRUE(waitForServer());

  Recording recording("stalled");
  std::this_thread::sleep_for(300ms);
  const auto quiet = recording.heard();
  float loudest = 0;
  for (float v : quiet) loudest = std::max(loudest, std::abs(v));
  EXPECT_EQ(loudest, 0.0f) << "a removed clip sounded after the server went on";

  Recording again("after-stall");
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_GT(bestMatch(again.heard(), stretchOf("cbr_44k_stereo_a.mp3", 0.2)).correlation, 0.95);
}

// A daemon of the test's own, started as the session's is (pulse-daemon.sh) on a
// socket of its own, so the test may kill it and start it again while the
// session's daemon stays up for the other tests. Clients made meanwhile
// talk to it.
class OwnServer {
 public:
  OwnServer()
      : folder_(std::string(std::getenv("RAVELKO_SESSION_DIR")) + "/own-pulse"),
        sessionServer_(std::getenv("PULSE_SERVER")) {
    setenv("PULSE_SERVER", ("unix:" + folder_ + "/pulse/native").c_str(), 1);
  }
  OwnServer(const OwnServer&) = delete;
  OwnServer& operator=(const OwnServer&) = delete;
  ~OwnServer() {
    daemon_.reset();
    setenv("PULSE_SERVER", sessionServer_.c_str(), 1);
  }
  bool start() {
    daemon_ = std::make_unique<Child>(
        std::vector<std::string>{std::getenv("RAVELKO_PULSE_DAEMON"), folder_, "ravelko_sink"});
    return waitForServer();
  }
  void kill() { daemon_->stop(SIGKILL); }

 private:
  std::string folder_;
  std::string sessionServer_;
  std::unique_ptr<Child> daemon_;
};

TEST_F(SoundServer, KilledServerLeavesSilenceAndSoundComesBackWithIt) {
  OwnServer server;
  ASSERT_TRUE(server.start());
  AudioPlayer player(pulseOutputs());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  std::this_thread::sleep_for(100ms);
  server.kill();
  EXPECT_TRUE(waitUntilStopped(player)) << "the clip outlived its server";
  EXPECT_LT(timed([&] { player.play(fixture("cbr_44k_stereo_b.mp3")); }), kUnblocked);
  EXPECT_TRUE(waitUntilStopped(player));
  EXPECT_LT(timed([&] { player.removeCurrent(); }), kUnblocked);

  ASSERT_TRUE(server.start());
  {
    Recording recording("after-kill");
    player.play(fixture("cbr_44k_stereo_a.mp3"));
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_GT(bestMatch(recording.heard(), stretchOf("cbr_44k_stereo_a.mp3", 0.2)).correlation,
              0.95);
  }
  player.removeCurrent();
}

// Samples of a decoded clip, for handing to an output directly.
std::vector<std::int16_t> samplesOf(const std::string& clip) {
  return referenceDecode(fixture(clip)).samples;
}

// Outputs made by one factory share a connection; one that is still alive
// when the server drops must not reach into the connection's old context
// (the address sanitizer build sees any such read), and the next output
// must sound once the server is back.
TEST_F(SoundServer, TwoOutputsOnOneConnectionAcrossAServerDrop) {
  OwnServer server;
  ASSERT_TRUE(server.start());
  const OutputFactory outputs = pulseOutputs();
  const auto samples = samplesOf("cbr_44k_stereo_a.mp3");
  const std::size_t frames = samples.size() / 2;

  auto first = outputs();
  ASSERT_TRUE(first->open(44100, 2));
  ASSERT_TRUE(first->write(samples.data(), frames / 4));
  auto second = outputs();
  server.kill();
  EXPECT_FALSE(first->write(samples.data(), frames));
  EXPECT_FALSE(second->open(44100, 2));

  ASSERT_TRUE(server.start());
  {
    Recording recording("after-drop");
    // Made at the moment of its play(), as the player makes outputs: the
    // clip's time to start counts from here.
    auto third = outputs();
    ASSERT_TRUE(third->open(44100, 2));
    // The old outputs end while the new one sounds on the new context.
    first->close();
    first.reset();
    second->close();
    second.reset();
    ASSERT_TRUE(third->write(samples.data(), frames));
    ASSERT_TRUE(third->drain());
    third->close();
    EXPECT_GT(bestMatch(recording.heard(), stretchOf("cbr_44k_stereo_a.mp3", 0.2)).correlation,
              0.95);
  }
}

// Each wait of the output that the server or a pause can prolong ends when
// reset comes from another thread, and nothing works after it.
TEST_F(SoundServer, EveryWaitEndsOnReset) {
  const auto samples = samplesOf("cbr_44k_stereo_a.mp3");
  const std::size_t frames = samples.size() / 2;
  struct Case {
    const char* wait;
    std::function<bool(AudioOutput&)> call;
  };
  const std::vector<Case> cases = {
      // Paused, the server takes nothing more: write waits for room.
      {"write", [&](AudioOutput& output) { return output.write(samples.data(), frames); }},
      // Paused, the buffer never plays out: drain waits for ever.
      {"drain",
       [&](AudioOutput& output) {
         return output.write(samples.data(), frames / 20) && output.drain();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wait);
    auto output = makePulseOutput();
    ASSERT_TRUE(output->open(44100, 2));
    ASSERT_TRUE(output->write(samples.data(), 64));
    output->pause(true);
    std::atomic<bool> returned{false};
    bool result = true;
    std::thread worker([&] {
      result = c.call(*output);
      returned = true;
    });
    std::this_thread::sleep_for(400ms);  // longer than any time limit of its own
    EXPECT_FALSE(returned) << "the wait ended before reset";
    output->reset();
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(output->write(samples.data(), 64));
    EXPECT_FALSE(output->drain());
    EXPECT_FALSE(output->open(44100, 2));
    output->close();
  }
}

// How many playback streams the outputs hold on the server.
int ourStreamsOnTheServer() {
  FILE* pactl = popen("pactl list sink-inputs", "r");
  if (pactl == nullptr) return -1;
  std::string text;
  char buffer[4096];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, pactl)) {
    text.append(buffer, got);
  }
  pclose(pactl);
  int count = 0;
  const std::string ours = "application.name = \"Ravelko\"";
  for (std::size_t at = text.find(ours); at != std::string::npos; at = text.find(ours, at + 1)) {
    ++count;
  }
  return count;
}

// A clip plays where the route says: to the named sink, a copy to the mix
// sink, at the route's volume; with the mix sink absent it still plays.
TEST_F(SoundServer, RouteIsHonoured) {
  struct Sink {
    std::string name;
    std::string module;
  };
  std::vector<Sink> sinks;
  for (const char* name : {"route_out", "route_mix"}) {
    Child load({"pactl", "load-module", "module-null-sink", std::string("sink_name=") + name,
                "rate=44100", "channels=2"},
               std::string(std::getenv("RAVELKO_SESSION_DIR")) + "/" + name + ".module");
    load.stop(0);
    std::ifstream in(std::string(std::getenv("RAVELKO_SESSION_DIR")) + "/" + name + ".module");
    std::string module;
    in >> module;
    sinks.push_back({name, module});
  }
  auto routing = std::make_shared<SoundRouting>();
  AudioPlayer player(pulseOutputs(routing));
  const auto reference = monoOf(referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples);
  // Where the clip went is asked here, not whether it played without a
  // gap: two stretches of it, either found whole.
  const auto clipMatch = [](const std::vector<float>& heard) {
    return std::max(bestMatch(heard, stretchOf("cbr_44k_stereo_a.mp3", 0.05)).correlation,
                    bestMatch(heard, stretchOf("cbr_44k_stereo_a.mp3", 0.2)).correlation);
  };
  const auto loudest = [](const std::vector<float>& samples) {
    float peak = 0;
    for (float v : samples) peak = std::max(peak, std::abs(v));
    return peak;
  };

  struct Case {
    SoundRoute route;
    bool mixHears;
    double level;
  };
  for (const Case& c : {Case{{"route_out", "route_mix", 50}, true, 0.5},
                        Case{{"route_out", "no_such_sink", 100}, false, 1.0}}) {
    SCOPED_TRACE(c.route.mixSink + " at " + std::to_string(c.route.volumePercent));
    routing->set(c.route);
    Recording out("route-out", "route_out");
    Recording mix("route-mix", "route_mix");
    Recording elsewhere("route-default");
    player.play(fixture("cbr_44k_stereo_a.mp3"));
    ASSERT_TRUE(waitUntilStopped(player));
    const auto heardOut = out.heard();
    const auto heardMix = mix.heard();
    EXPECT_GT(clipMatch(heardOut), 0.95);
    EXPECT_NEAR(loudest(heardOut) / loudest(reference), c.level, 0.05);
    if (c.mixHears) {
      EXPECT_GT(clipMatch(heardMix), 0.95);
      EXPECT_NEAR(loudest(heardMix) / loudest(reference), c.level, 0.05);
    }
    EXPECT_EQ(loudest(elsewhere.heard()), 0.0f) << "the default sink heard the clip";
  }
  // Streams kept ready for the sinks of an earlier route are let go: one
  // per sink of the current route is all that stays.
  bool settled = false;
  for (int i = 0; i < 300 && !settled; ++i) {
    settled = ourStreamsOnTheServer() == 1;
    if (!settled) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(settled) << ourStreamsOnTheServer() << " streams of ours on the server";
  player.removeCurrent();
  for (const auto& sink : sinks) {
    Child({"pactl", "unload-module", sink.module}).stop(0);
  }
}

// The output reports the buffer the server granted; it must be the small
// one asked for, so that sound starts and stops at once.
TEST_F(SoundServer, OutputBufferIsAtMost20Ms) {
  struct Buffer final : PulseOutputObserver {
    std::atomic<long> micros{0};
    void opened(long bufferMicros) override { micros = bufferMicros; }
    void queued(std::chrono::steady_clock::time_point) override {}
    void underrun(std::chrono::steady_clock::time_point) override {}
  };
  auto buffer = std::make_shared<Buffer>();
  auto output = makePulseOutput(buffer);
  ASSERT_TRUE(output->open(44100, 2));
  EXPECT_GT(buffer->micros.load(), 0);
  EXPECT_LE(buffer->micros.load(), 20000);
  output->close();
}

}  // namespace
}  // namespace ravelko::testing
