// End to end on a real sound server: the test session's PulseAudio daemon
// with a null sink, whose monitor parec records. Run under
// tools/test-session.sh; skipped when no server is given.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/pulse_output.h"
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
  explicit Recording(const std::string& name)
      : file_(std::string(std::getenv("RAVELKO_SESSION_DIR")) + "/" + name + ".raw"),
        parec_({"parec", "--raw", "-d", "ravelko_sink.monitor", "--format=s16le",
                "--rate=44100", "--channels=2", "--latency-msec=10"},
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
  // test that must act while a clip sounds waits for it to be heard.
  bool waitUntilHeard(const std::vector<float>& window) {
    for (int i = 0; i < 500; ++i) {
      auto recent = soFar();
      const std::size_t keep = 2 * window.size() + kRate / 10;
      if (recent.size() > keep) recent.erase(recent.begin(), recent.end() - static_cast<long>(keep));
      if (recent.size() >= window.size() && bestMatch(recent, window).correlation > 0.95) {
        return true;
      }
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

 private:
  std::vector<float> soFar() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<char> raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::int16_t> samples(raw.size() / 4 * 2);  // whole frames only
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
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
  for (int i = 0; i < 1000; ++i) {
    if (player.current() && stateOf(*player.current()) == PlayerState::kStopped) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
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
  AudioPlayer player;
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
  AudioPlayer player;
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
  AudioPlayer player;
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

// A killed server: the test runs a daemon of its own, started with the
// session's command line on a socket of its own, kills it, and starts it
// again, so the session's daemon stays up for the other tests.
TEST_F(SoundServer, KilledServerLeavesSilenceAndSoundComesBackWithIt) {
  const std::string session = std::getenv("RAVELKO_SESSION_DIR");
  const std::string runtime = session + "/own-pulse";
  mkdir(runtime.c_str(), 0700);
  {
    std::ofstream config(session + "/own-pulse.pa");
    config << "load-module module-native-protocol-unix socket=" << runtime
           << "/native auth-anonymous=1\n"
           << "load-module module-null-sink sink_name=ravelko_sink rate=44100 channels=2\n"
           << "set-default-sink ravelko_sink\n";
  }
  const std::vector<std::string> command = {
      "pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
      "--use-pid-file=no", "--system=false", "-F", session + "/own-pulse.pa"};
  const std::string sessionServer = std::getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", ("unix:" + runtime + "/native").c_str(), 1);

  auto server = std::make_unique<Child>(command);
  ASSERT_TRUE(waitForServer());
  AudioPlayer player;
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  std::this_thread::sleep_for(100ms);
  server->stop(SIGKILL);
  EXPECT_TRUE(waitUntilStopped(player)) << "the clip outlived its server";
  EXPECT_LT(timed([&] { player.play(fixture("cbr_44k_stereo_b.mp3")); }), kUnblocked);
  EXPECT_TRUE(waitUntilStopped(player));
  EXPECT_LT(timed([&] { player.removeCurrent(); }), kUnblocked);

  server = std::make_unique<Child>(command);
  ASSERT_TRUE(waitForServer());
  {
    Recording recording("after-kill");
    player.play(fixture("cbr_44k_stereo_a.mp3"));
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_GT(bestMatch(recording.heard(), stretchOf("cbr_44k_stereo_a.mp3", 0.2)).correlation,
              0.95);
  }
  player.removeCurrent();
  server.reset();
  setenv("PULSE_SERVER", sessionServer.c_str(), 1);
}

// The output reports the buffer the server granted; it must be the small
// one asked for, so that sound starts and stops at once.
TEST_F(SoundServer, OutputBufferIsAtMost20Ms) {
  auto output = makePulseOutput();
  ASSERT_TRUE(output->open(44100, 2));
  EXPECT_GT(figuresOf(*output).bufferMicros, 0);
  EXPECT_LE(figuresOf(*output).bufferMicros, 20000);
  output->close();
}

}  // namespace
}  // namespace ravelko::testing
