// What a clip's format costs before its first samples: for each file given,
// the time from opening it to the first block of samples out of its decoder
// (the content sniffing, the decoder's open and its first block, the reads
// all through the clip), and how many file-system calls that took. Median
// and fastest of many opens of the same file, warm in the page cache: the
// decoders' own work, without the disk or the sound server.
//
//   decoder_start_bench <clip>... [--opens N]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "audio/decode/clip_decoder.h"
#include "audio/decode/clip_file.h"
#include "bench/median.h"
#include "platform/encoding.h"

namespace ravelko {
namespace {

using Clock = std::chrono::steady_clock;

class CountedCalls final : public FileCallWatch {
 public:
  void enteringFileCall() override { ++calls; }
  void leftFileCall() override {}
  int calls = 0;
};

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  using namespace ravelko;
  std::vector<std::string> clips;
  int opens = 200;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--opens") == 0 && i + 1 < argc) {
      opens = std::max(1, std::atoi(argv[++i]));
    } else {
      clips.push_back(argv[i]);
    }
  }
  if (clips.empty()) {
    std::fprintf(stderr, "usage: %s <clip>... [--opens N]\n", argv[0]);
    return 2;
  }
  int status = 0;
  for (const std::string& clip : clips) {
    std::vector<double> micros;
    int calls = 0;
    for (int i = 0; i < opens; ++i) {
      CountedCalls watch;
      const std::atomic<bool> stop{false};
      const auto start = Clock::now();
      const auto file = ClipFile::open(clip, watch);
      const auto decoder = file ? openClipDecoder(*file, stop) : nullptr;
      std::span<const std::int16_t> samples;
      if (!decoder || decoder->next(&samples) != ClipDecoder::Status::kSamples) {
        std::fprintf(stderr, "no samples from %s\n", clip.c_str());
        status = 1;
        break;
      }
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      calls = watch.calls;
    }
    if (micros.empty()) continue;
    std::printf("%s first_block_us_median %.1f fastest %.1f file_calls %d\n", clip.c_str(), median(micros),
                *std::min_element(micros.begin(), micros.end()), calls);
  }
  return status;
}
