// Raw bytes as a clip file through the real player: the stream recogniser,
// the decoder fed in the player's chunks, and the output calls, recorded by
// the tests' capture output instead of a sound device.
//
// The player reads its clip from a path on a worker thread of its own and has
// no synchronous entry point, so each input becomes an in-memory file
// (memfd) played through AudioPlayer, and the target waits, with a bound
// that catches hangs, until the player says Stopped.
#include <sys/mman.h>
#include <unistd.h>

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
#include "audio/decode/mpeg_decoder.h"
#include "audio/decode/mpeg_stream.h"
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
  std::fprintf(stderr, "audio fuzzer: %s\n", what);
  std::abort();
}

bool isStreamRate(int rate) {
  for (int r : {44100, 48000, 32000, 22050, 24000, 16000, 11025, 12000, 8000}) {
    if (rate == r) return true;
  }
  return false;
}

// What the player should hand the device for a recognised stream: the
// decoder's samples for the stream's bytes fed in one piece, less the frames
// in another format, which the player drops. Feeding in chunks, as the
// player does, must not change a sample. (The player also ends a clip after
// 1 MiB without a frame; fuzz inputs are far shorter.)
std::vector<std::int16_t> expectedSamples(const std::uint8_t* data, const MpegStream& stream) {
  std::vector<std::int16_t> all;
  MpegDecoder decoder;
  if (!decoder.ready() || !decoder.feed(data + stream.begin, stream.end - stream.begin)) {
    fail("the decoder could not be made or fed");
  }
  for (;;) {
    std::span<const std::int16_t> samples;
    const auto result = decoder.next(&samples);
    if (result != MpegDecoder::Result::kFrame) return all;
    if (samples.empty()) continue;
    if (decoder.rate() != stream.rate || decoder.channels() != stream.channels) continue;
    all.insert(all.end(), samples.begin(), samples.end());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The recogniser on an exact-size copy: ASan reports a read past the end
  // here, where the player's own copy may sit in a larger buffer.
  const std::vector<std::uint8_t> exact(data, data + size);
  // WAV, FLAC and Ogg content goes to libsndfile, whose target is
  // fuzz_decoders; this one keeps to the MPEG path.
  MemoryClip sniffed(exact.data(), exact.size());
  if (sniffClipFormat(sniffed).format != ClipFormat::kOther) return 0;
  const auto stream = findMpegStream(exact.data(), exact.size());
  if (stream) {
    if (!(stream->begin < stream->end && stream->end <= size)) fail("stream outside the bytes");
    if (stream->layer != 2 && stream->layer != 3) fail("stream of another layer");
    if (!isStreamRate(stream->rate)) fail("stream rate no MPEG audio has");
    if (stream->channels != 1 && stream->channels != 2) fail("stream channel count");
  }

  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  const std::string path = clipFileWith(data, size);
  if (path.empty()) fail("no in-memory file");
  player.play(path);
  if (!waitUntilStopped(player)) fail("the player did not stop: a hang");
  if (outputs.made() != 1) fail("one play made other than one output");
  const auto events = outputs.log(0)->events();

  if (!stream) {
    if (!events.empty()) fail("the device was used for bytes without a stream");
    return 0;
  }
  if (events.size() < 2 || events.front().kind != Kind::kOpen || events.back().kind != Kind::kClose) {
    fail("a recognised stream did not open then close the device");
  }
  if (events.front().rate != stream->rate || events.front().channels != stream->channels) {
    fail("the device was opened in another format than the stream's");
  }
  std::vector<std::int16_t> written;
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    const auto& event = events[i];
    if (event.kind == Kind::kWrite) {
      if (event.samples.empty()) fail("an empty write");
      written.insert(written.end(), event.samples.begin(), event.samples.end());
    } else if (event.kind != Kind::kDrain || i + 2 != events.size()) {
      fail("a call other than write between open and the drain before close");
    }
  }
  if (written != expectedSamples(exact.data(), *stream)) {
    fail("the player's samples differ from the decoder's for the same bytes");
  }
  return 0;
}
