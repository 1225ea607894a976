// Raw bytes dressed as a WAV, FLAC or Ogg file through the real player:
// the content sniffing, libsndfile reading through the clip, the gain, and
// the output calls, recorded by the tests' capture output. The same bytes
// are decoded whole by the import's decode, which must agree with what the
// player handed the device.
//
// Inputs are forced into one of the sniffed formats by their first byte
// (the seeds are the real fixtures, which already are), so the fuzzer
// spends its time inside the decoders rather than in the MPEG search.
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/decode/clip_format.h"
#include "audio/decode/whole_clip.h"
#include "audio/player.h"
#include "fuzz/fuzz_clip_file.h"
#include "tests/audio/capture_output.h"

namespace {

using namespace ravelko;
using ravelko::fuzzing::clipFileWith;
using ravelko::fuzzing::waitUntilStopped;
using ravelko::testing::CaptureEvent;
using ravelko::testing::CaptureFactory;
using Kind = CaptureEvent::Kind;

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "decoders fuzzer: %s\n", what);
  std::abort();
}

// Inputs that do not already start like one of the formats get a header's
// magic by their first byte, so most runs reach libsndfile.
std::vector<std::uint8_t> dressed(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  MemoryClip clip(bytes.data(), bytes.size());
  if (size == 0 || sniffClipFormat(clip).format != ClipFormat::kOther) return bytes;
  static const std::string kHeads[] = {std::string("RIFF\x24\x00\x00\x00WAVE", 12), "fLaC",
                                       std::string("OggS\x00\x02", 6)};
  const std::string& head = kHeads[bytes[0] % 3];
  bytes.erase(bytes.begin());
  bytes.insert(bytes.begin(), head.begin(), head.end());
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes = dressed(data, size);
  const std::string path = clipFileWith(bytes.data(), bytes.size());
  if (path.empty()) fail("no in-memory file");

  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(path);
  if (!waitUntilStopped(player)) fail("the player did not stop: a hang");
  if (outputs.made() != 1) fail("one play made other than one output");
  const auto events = outputs.log(0)->events();
  std::vector<std::int16_t> written;
  int rate = 0;
  int channels = 0;
  if (!events.empty()) {
    if (events.front().kind != Kind::kOpen || events.back().kind != Kind::kClose) {
      fail("the device was used without an open and a close around it");
    }
    rate = events.front().rate;
    channels = events.front().channels;
    if (rate <= 0 || channels < 1 || channels > 2) fail("the device was opened in a format it cannot take");
    for (std::size_t i = 1; i + 1 < events.size(); ++i) {
      const auto& event = events[i];
      if (event.kind == Kind::kWrite) {
        if (event.samples.empty() || event.samples.size() % static_cast<std::size_t>(channels) != 0) {
          fail("a write of no or of partial frames");
        }
        written.insert(written.end(), event.samples.begin(), event.samples.end());
      } else if (event.kind != Kind::kDrain || i + 2 != events.size()) {
        fail("a call other than write between open and the drain before close");
      }
    }
  }

  // The import's decode of the same file gives what the player played, or
  // says why it gives nothing.
  const std::atomic<bool> stop{false};
  ClipLimits limits;
  limits.silentAtOrBelow = -1;  // silence is a result here, not a fault
  const DecodedClip whole = decodeWholeClip(path, limits, stop);
  if (whole.error == ClipError::kNone) {
    if (whole.rate != rate || whole.channels != channels) fail("the import decoded another format");
    if (whole.samples != written) fail("the import's samples differ from the player's");
  } else if (whole.error == ClipError::kTooLong || whole.error == ClipError::kStopped ||
             whole.error == ClipError::kUnreadable || whole.error == ClipError::kTooLarge) {
    fail("a short in-memory clip gave an error it cannot have");
  }
  return 0;
}
