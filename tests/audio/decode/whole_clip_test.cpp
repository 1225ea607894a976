/*
 * Tests decodeWholeClip. Each format must decode to exactly what its reference decoder gives:
 * referenceDecode for MPEG, sndfileReferenceDecode for the others. Each kind of failure must map
 * to its own ClipError and leave no samples. A stop flag that is already set must give kStopped.
 * Paths that are not ordinary files, supplied by NoClipPaths, must fail as unreadable.
 */
#include "audio/decode/whole_clip.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/audio/clip_variants.h"
#include "tests/audio/reference_decode.h"
#include "tests/audio/test_platform.h"

namespace ravelko::testing {
namespace {

// Turns errors into strings so that EXPECT_STREQ prints readable names on a mismatch. A value
// outside the listed ones gives "?".
const char* nameOf(ClipError error) {
  switch (error) {
    case ClipError::kNone: return "none";
    case ClipError::kUnreadable: return "unreadable";
    case ClipError::kTooLarge: return "too large";
    case ClipError::kEmpty: return "empty";
    case ClipError::kNotAudio: return "not audio";
    case ClipError::kUndecodable: return "undecodable";
    case ClipError::kTooLong: return "too long";
    case ClipError::kSilent: return "silent";
    case ClipError::kStopped: return "stopped";
  }
  return "?";
}

// Each format decodes whole to the samples its library gives by itself:
// the import keeps what the player would play.
TEST(DecodeWholeClip, EveryFormatAsItsLibraryDecodesIt) {
  struct Case {
    const char* file;
    bool mpeg;
  };
  // stop stays false, so only the file and the limits decide the outcome.
  const std::atomic<bool> stop{false};
  for (const Case& c : {Case{"cbr_22k_mono.mp3", true}, Case{"layer2_44k_stereo.mp2", true},
                        Case{"wav_u8_mono.wav", false}, Case{"wav_f32_stereo.wav", false},
                        Case{"flac_44k_stereo.flac", false}, Case{"vorbis_22k_mono.ogg", false},
                        Case{"opus_48k_stereo.opus", false}}) {
    SCOPED_TRACE(c.file);
    // The mpeg flag picks which reference decoder the clip is compared against.
    const Decoded expected = c.mpeg ? referenceDecode(fixture(c.file)) : sndfileReferenceDecode(fixture(c.file));
    const DecodedClip clip = decodeWholeClip(fixture(c.file), ClipLimits{}, stop);
    EXPECT_STREQ(nameOf(clip.error), "none");
    EXPECT_EQ(clip.rate, expected.rate);
    EXPECT_EQ(clip.channels, expected.channels);
    EXPECT_EQ(clip.samples, expected.samples);
    // Length is samples divided by channels divided by rate: 88200 samples in 2 channels at 44100
    // Hz make 1.0 second.
    EXPECT_NEAR(clip.seconds(), static_cast<double>(expected.samples.size()) / expected.channels / expected.rate, 1e-9);
  }
}

// Every way a file can fail, each said by its own kind, and none of them
// waits: a pipe without a writer is refused at once.
TEST(DecodeWholeClip, EachFaultHasItsKind) {
  TempFolder folder;
  // Each path in noFiles.paths() is expected to fail as kUnreadable.
  const NoClipPaths noFiles(folder.path());
  ClipLimits tiny;
  // A 0.05-second limit makes any of the fixtures used below too long.
  tiny.maxSeconds = 0.05;
  ClipLimits small;
  // A 4000-byte cap is smaller than the FLAC fixture.
  small.maxFileBytes = 4000;
  struct Case {
    std::string path;
    ClipLimits limits;
    ClipError error;
  };
  // The folder is new, so no file of that name can exist in it.
  std::vector<Case> cases = {{(folder.path() / "absent.wav").string(), {}, ClipError::kUnreadable}};
  for (const std::string& path : noFiles.paths()) cases.push_back({path, {}, ClipError::kUnreadable});
  cases.insert(cases.end(), {
      {fixture("flac_44k_stereo.flac"), small, ClipError::kTooLarge},
      {fixture("empty.mp3"), {}, ClipError::kEmpty},
      {folder.write("nothing.wav", fixtureBytes("wav_s16_mono.wav").substr(0, 44)), {}, ClipError::kEmpty},
      {fixture("text.txt"), {}, ClipError::kNotAudio},
      {folder.write("cut.flac", fixtureBytes("flac_44k_stereo.flac").substr(0, 20)), {}, ClipError::kUndecodable},
      {fixture("wav_s16_3ch.wav"), {}, ClipError::kUndecodable},
      {fixture("opus_48k_stereo.opus"), tiny, ClipError::kTooLong},
      {fixture("cbr_44k_stereo_a.mp3"), tiny, ClipError::kTooLong},
      {fixture("silence.wav"), {}, ClipError::kSilent},
  });
  const std::atomic<bool> stop{false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const DecodedClip clip = decodeWholeClip(c.path, c.limits, stop);
    EXPECT_STREQ(nameOf(clip.error), nameOf(c.error));
    // Every failure must leave samples empty, not partly filled.
    EXPECT_TRUE(clip.samples.empty());
  }
}

TEST(DecodeWholeClip, StopEndsIt) {
  const std::atomic<bool> stop{true};
  // The flag is set before the call, so decoding ends as stopped.
  EXPECT_EQ(decodeWholeClip(fixture("flac_44k_stereo.flac"), ClipLimits{}, stop).error, ClipError::kStopped);
}

}  // namespace
}  // namespace ravelko::testing
