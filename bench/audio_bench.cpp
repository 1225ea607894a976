// Measures the one-clip player on the real output: how long play() holds
// the GUI thread, how soon a clip reaches the device and how soon the
// previous one stops, decode speed, CPU share while sounding, and resources
// after many plays. Prints medians. Run through bench/run-audio-bench.sh.
//
//   audio_bench <short clip> <long clip> [plays]
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/decode/mpeg_decoder.h"
#include "audio/decode/mpeg_stream.h"
#include "audio/pulse/pulse_output.h"
#include "bench/machine_stalls.h"
#include "bench/median.h"

namespace ravelko {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A real-time thread kept off its CPU this long means the machine stopped.
constexpr std::chrono::microseconds kMachineStall = 4ms;
// How long before the server's report a stall can have caused it: the
// buffer (20 ms) runs dry, then the report travels through the server.
constexpr auto kBufferRunsDry = 40ms;

double microsSince(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

// One clip's output, watched: when things reach the device and what the
// server reports of it.
struct Timeline final : PulseOutputObserver {
  std::mutex mutex;
  Clock::time_point firstWrite{};  // first sample accepted by the device
  Clock::time_point resetDone{};   // the device has been told to stop
  long bufferMicros = 0;
  int underruns = 0;
  Clock::time_point lastUnderrun{};  // told apart from the machine being stopped

  void opened(long micros) override {
    std::lock_guard lock(mutex);
    bufferMicros = micros;
  }
  void queued(Clock::time_point at) override {
    std::lock_guard lock(mutex);
    if (firstWrite == Clock::time_point{}) firstWrite = at;
  }
  void underrun(Clock::time_point at) override {
    std::lock_guard lock(mutex);
    ++underruns;
    lastUnderrun = at;
  }
};

// Wraps the real output and notes when the player resets it.

class TimedOutput final : public AudioOutput {
 public:
  TimedOutput(std::unique_ptr<AudioOutput> inner, std::shared_ptr<Timeline> timeline)
      : inner_(std::move(inner)), timeline_(std::move(timeline)) {}
  bool open(int rate, int channels) override { return inner_->open(rate, channels); }
  bool write(const std::int16_t* samples, std::size_t frames) override {
    return inner_->write(samples, frames);
  }
  bool drain() override { return inner_->drain(); }
  void pause(bool paused) override { inner_->pause(paused); }
  void reset() override {
    inner_->reset();
    std::lock_guard lock(timeline_->mutex);
    timeline_->resetDone = Clock::now();
  }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<AudioOutput> inner_;
  std::shared_ptr<Timeline> timeline_;
};

// Hands out timed outputs and keeps each clip's timeline.
struct TimedOutputs {
  std::vector<std::shared_ptr<Timeline>> timelines;
  // Each output made is watched by the timeline just added for it.
  OutputFactory pulse =
      pulseOutputs(std::make_shared<SoundRouting>(), [this] { return timelines.back(); });
  OutputFactory factory() {
    return [this]() -> std::unique_ptr<AudioOutput> {
      timelines.push_back(std::make_shared<Timeline>());
      return std::make_unique<TimedOutput>(pulse(), timelines.back());
    };
  }
};

// Waits for the player's clip to end, however long it takes.
void waitUntilStopped(const AudioPlayer& player) {
  while (!WaitUntilStopped(*player.current(), 1s)) {
  }
}

bool waitForFirstWrite(const Timeline& timeline) {
  for (int i = 0; i < 2000; ++i) {
    {
      std::lock_guard lock(const_cast<std::mutex&>(timeline.mutex));
      if (timeline.firstWrite != Clock::time_point{}) return true;
    }
    std::this_thread::sleep_for(100us);
  }
  return false;
}

int entriesIn(const char* folder) {
  int count = 0;
  if (DIR* dir = opendir(folder)) {
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

long rssKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::vector<std::uint8_t> bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Seconds of audio decoded per second of decoding, through the player's
// own path: recogniser, then the decoder fed in the player's chunks.
double decodeSpeed(const std::string& file) {
  const auto bytes = bytesOf(file);
  const auto stream = findMpegStream(bytes.data(), bytes.size());
  if (!stream) return 0;
  std::vector<double> speeds;
  for (int run = 0; run < 7; ++run) {
    const auto start = Clock::now();
    MpegDecoder decoder;
    std::size_t fed = stream->begin;
    std::size_t frames = 0;
    for (bool more = true; more;) {
      std::span<const std::int16_t> samples;
      switch (decoder.next(&samples)) {
        case MpegDecoder::Result::kFrame:
          frames += samples.size() / static_cast<std::size_t>(stream->channels);
          break;
        case MpegDecoder::Result::kNeedMore: {
          const std::size_t size = std::min<std::size_t>(4096, stream->end - fed);
          more = size > 0 && decoder.feed(bytes.data() + fed, size);
          fed += size;
          break;
        }
        case MpegDecoder::Result::kFailed:
          more = false;
          break;
      }
    }
    const double seconds = microsSince(start, Clock::now()) / 1e6;
    speeds.push_back(double(frames) / stream->rate / seconds);
  }
  return median(speeds);
}

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  using namespace ravelko;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <short clip> <long clip> [plays]\n", argv[0]);
    return 2;
  }
  const std::string shortClip = argv[1];
  const std::string longClip = argv[2];
  const int plays = argc > 3 ? std::atoi(argv[3]) : 1000;
  constexpr int kRounds = 101;

  TimedOutputs outputs;
  AudioPlayer player(outputs.factory());
  std::vector<double> holdIdle, holdCutting, toFirstSample, cutOff, buffers;
  int underruns = 0;
  for (int round = 0; round < kRounds; ++round) {
    // A play with an empty slot, then one that cuts the sounding clip.
    player.removeCurrent();
    auto start = Clock::now();
    player.play(shortClip);
    holdIdle.push_back(microsSince(start, Clock::now()));
    const auto& first = *outputs.timelines.back();
    if (!waitForFirstWrite(first)) continue;
    toFirstSample.push_back(microsSince(start, first.firstWrite));
    buffers.push_back(double(first.bufferMicros));
    std::this_thread::sleep_for(60ms);

    start = Clock::now();
    player.play(shortClip);
    const auto end = Clock::now();
    holdCutting.push_back(microsSince(start, end));
    cutOff.push_back(microsSince(start, first.resetDone));
    std::this_thread::sleep_for(20ms);
  }
  player.removeCurrent();
  for (const auto& timeline : outputs.timelines) underruns += timeline->underruns;

  // CPU while the long clip sounds to its end.
  const double cpuBefore = cpuSeconds();
  const auto wallStart = Clock::now();
  player.play(longClip);
  // Looked at seldom: the bench's own wake-ups count in the process's CPU.
  waitUntilStopped(player);
  const double cpuShare = (cpuSeconds() - cpuBefore) / (microsSince(wallStart, Clock::now()) / 1e6);
  player.removeCurrent();

  // Underruns with two CPU-bound processes on the machine: whole plays of
  // the short clip, each to its end. On a virtual machine, busy CPUs get
  // their host to stop them now and then; a stall that long leaves any
  // 20 ms buffer dry, so each underrun is told apart by whether the
  // machine stalled while the buffer ran out.
  auto stallWatch = std::make_unique<MachineStallWatch>(kMachineStall);
  std::vector<pid_t> hogs;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      volatile unsigned spin = 0;
      for (;;) spin = spin + 1;
    }
    if (pid > 0) hogs.push_back(pid);
  }
  const std::size_t loadedFrom = outputs.timelines.size();
  constexpr int kLoadedPlays = 100;
  for (int i = 0; i < kLoadedPlays; ++i) {
    player.play(shortClip);
    waitUntilStopped(player);
  }
  player.removeCurrent();
  for (pid_t pid : hogs) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  const std::vector<MachineStallWatch::Stall> stalls = stallWatch->stalls();
  const bool stallsMeasured = stallWatch->measuring();
  stallWatch.reset();
  int loadedUnderruns = 0;
  int playsWithUnderruns = 0;
  int playsWithUnderrunsInStalls = 0;
  for (std::size_t i = loadedFrom; i < outputs.timelines.size(); ++i) {
    const Timeline& timeline = *outputs.timelines[i];
    if (timeline.underruns == 0) continue;
    loadedUnderruns += timeline.underruns;
    ++playsWithUnderruns;
    playsWithUnderrunsInStalls +=
        stalledBetween(stalls, timeline.lastUnderrun - kBufferRunsDry, timeline.lastUnderrun);
  }
  double longestStallMs = 0;
  for (const auto& stall : stalls) {
    longestStallMs = std::max(
        longestStallMs, std::chrono::duration<double, std::milli>(stall.to - stall.from).count());
  }

  // Resources after many plays in a row, each cutting the one before,
  // against after the first play (which makes the slot's connection and
  // its event thread, there for the slot's life).
  AudioPlayer many(pulseOutputs());  // untimed outputs: the timelines would grow
  many.play(shortClip);
  waitUntilStopped(many);
  const long rssBefore = rssKiB();
  const int threadsBefore = entriesIn("/proc/self/task");
  const int fdsBefore = entriesIn("/proc/self/fd");
  for (int i = 1; i < plays; ++i) many.play(shortClip);
  many.removeCurrent();
  const long rssAfter = rssKiB();

  const double speed = decodeSpeed(longClip);
  std::printf("rounds %d (medians)\n", kRounds);
  std::printf("play_hold_idle_us %.1f\n", median(holdIdle));
  std::printf("play_hold_cutting_us %.1f\n", median(holdCutting));
  std::printf("first_sample_to_device_us %.1f\n", median(toFirstSample));
  std::printf("output_buffer_us %.0f\n", median(buffers));
  std::printf("underruns %d\n", underruns);
  std::printf("cut_off_us %.1f\n", median(cutOff));
  std::printf("decode_x_realtime %.1f\n", speed);
  std::printf("cpu_share_while_sounding_pct %.2f\n", 100 * cpuShare);
  std::printf("underruns_in_%d_plays_beside_two_busy_processes %d\n", kLoadedPlays,
              loadedUnderruns);
  if (stallsMeasured) {
    std::printf("  plays_with_underruns %d of_which_while_the_machine_stalled %d\n",
                playsWithUnderruns, playsWithUnderrunsInStalls);
    std::printf("  machine_stalls_over_%lld_ms %zu longest_ms %.1f\n",
                static_cast<long long>(kMachineStall.count() / 1000), stalls.size(),
                longestStallMs);
  } else {
    std::printf("  machine_stalls not_measured (no real-time priority)\n");
  }
  std::printf("plays %d\n", plays);
  std::printf("rss_kib_before %ld after %ld growth %ld\n", rssBefore, rssAfter,
              rssAfter - rssBefore);
  std::printf("threads_before %d after %d\n", threadsBefore, entriesIn("/proc/self/task"));
  std::printf("fds_before %d after %d\n", fdsBefore, entriesIn("/proc/self/fd"));
  return 0;
}
