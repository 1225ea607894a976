// Measures whether a clip's size costs anything: for clips of 1 MB, 100 MB
// and 1 GB (the frames of one short MPEG clip repeated, or a clip of
// another kind followed by zeros), how long from play() to
// the first samples handed to the sound server, and the process's peak RSS
// while the clip plays. The time is taken when the player calls the
// output's first write: the sound server's stream takes its first block in
// that call without waiting (its buffer is empty), while the call itself
// returns only once the server has asked for more, which on an idle null
// sink can take seconds and says nothing about the player. Prints medians of the latency and the peak of the
// RSS for each size. The clips are written to a temporary folder and
// removed afterwards. Run through bench/run-clip-size-bench.sh.
//
//   clip_size_bench <clip to repeat> [plays per size]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/decode/mpeg_stream.h"
#include "audio/pulse/pulse_output.h"
#include "bench/median.h"

namespace ravelko {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Notes when the first samples of a clip are handed to the server.
class FirstWriteOutput final : public AudioOutput {
 public:
  FirstWriteOutput(std::unique_ptr<AudioOutput> inner, std::atomic<Clock::rep>* firstWrite)
      : inner_(std::move(inner)), firstWrite_(firstWrite) {}
  bool open(int rate, int channels) override { return inner_->open(rate, channels); }
  bool write(const std::int16_t* samples, std::size_t frames) override {
    Clock::rep none = 0;
    firstWrite_->compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    return inner_->write(samples, frames);
  }
  bool drain() override { return inner_->drain(); }
  void pause(bool paused) override { inner_->pause(paused); }
  void reset() override { inner_->reset(); }
  void close() override { inner_->close(); }

 private:
  std::unique_ptr<AudioOutput> inner_;
  std::atomic<Clock::rep>* firstWrite_;
};

// The whole frames of the clip at path, without its tags.
std::string framesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const auto stream =
      findMpegStream(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (!stream) return {};
  return bytes.substr(stream->begin, stream->end - stream->begin);
}

// A clip of at least size bytes: frames repeated, written a block at a time.
bool writeClip(const std::string& path, const std::string& frames, std::uint64_t size) {
  std::string block;
  while (block.size() < (1u << 20)) block += frames;
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t written = 0; written < size && out; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  return static_cast<bool>(out);
}

// A copy of the clip at from, followed by zeros up to size bytes.
bool padClip(const std::string& from, const std::string& path, std::uint64_t size) {
  std::error_code error;
  std::filesystem::copy_file(from, path, std::filesystem::copy_options::overwrite_existing, error);
  if (!error) std::filesystem::resize_file(path, size, error);
  return !error;
}

// Peak RSS since the last resetPeakRss, in KiB.
long peakRssKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void resetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  using namespace ravelko;
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <clip to repeat> [plays per size]\n", argv[0]);
    return 2;
  }
  const int plays = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
  // An MPEG clip grows by its frames repeated; any other kind (FLAC, Opus)
  // by zeros behind it, as far as the size: a file whose open would read
  // to the end (an Ogg reader searching for the last page, say) then costs
  // as much more as it is larger.
  const std::string frames = framesOf(argv[1]);
  const bool padded = frames.empty();
  const std::string extension = std::filesystem::path(argv[1]).extension().string();
  std::string folder = (std::filesystem::temp_directory_path() / "ravelko-clip-size-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return 1;

  std::atomic<Clock::rep> firstWrite{0};
  OutputFactory pulse = pulseOutputs();
  AudioPlayer player([&]() -> std::unique_ptr<AudioOutput> {
    return std::make_unique<FirstWriteOutput>(pulse(), &firstWrite);
  });
  // One clip first, so the connection to the server is made before timing.
  player.play(argv[1]);
  std::this_thread::sleep_for(500ms);
  player.play("");

  int status = 0;
  for (const std::uint64_t megabytes : {1u, 100u, 1000u}) {
    const std::string path = folder + "/clip-" + std::to_string(megabytes) + "MB" + extension;
    const std::uint64_t size = megabytes * 1000 * 1000;
    if (padded ? !padClip(argv[1], path, size) : !writeClip(path, frames, size)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      status = 1;
      break;
    }
    std::vector<double> firstSampleMs;
    long peak = 0;
    for (int i = 0; i < plays; ++i) {
      resetPeakRss();
      firstWrite = 0;
      const auto start = Clock::now();
      player.play(path);
      while (firstWrite == 0 && Clock::now() - start < 5s) std::this_thread::sleep_for(50us);
      if (firstWrite == 0) {
        std::fprintf(stderr, "no sample reached the server for %s\n", path.c_str());
        status = 1;
        break;
      }
      const Clock::time_point first{Clock::duration{firstWrite.load()}};
      firstSampleMs.push_back(std::chrono::duration<double, std::milli>(first - start).count());
      std::this_thread::sleep_for(1s);  // playing, reading on as it goes
      peak = std::max(peak, peakRssKiB());
      player.play("");
    }
    std::printf("clip_%lluMB first_sample_ms_median %.3f peak_rss_kib %ld\n",
                static_cast<unsigned long long>(megabytes), median(firstSampleMs), peak);
    std::fflush(stdout);
    std::filesystem::remove(path);
  }
  std::filesystem::remove_all(folder);
  return status;
}
