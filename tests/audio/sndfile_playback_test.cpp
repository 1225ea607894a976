// The player with WAV, FLAC, Ogg Vorbis and Opus clips: what reaches the
// device is libsndfile's own decode of the file, sample for sample.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <thread>
#include <utility>

#include "audio/audio_player.h"
#include "audio/decode/clip_decoder.h"
#include "tests/audio/capture_output.h"
#include "tests/audio/clip_variants.h"
#include "tests/audio/player_waits.h"
#include "tests/audio/reference_decode.h"

namespace ravelko::testing {
namespace {

using Kind = CaptureEvent::Kind;

class PlaysLikeLibsndfile : public ::testing::TestWithParam<ClipCase> {};

// Every format reaches the device whole, in its own rate and channel count,
// then drains and closes.
TEST_P(PlaysLikeLibsndfile, WholeClipInItsOwnFormat) {
  const ClipCase& clip = GetParam();
  const Decoded expected = sndfileReferenceDecode(fixture(clip.file));
  // The fixtures are sweeps at half of full scale, never silence.
  ASSERT_GT(*std::max_element(expected.samples.begin(), expected.samples.end()), 8000);
  ASSERT_EQ(expected.rate, clip.rate);
  ASSERT_EQ(expected.channels, clip.channels);
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());

  player.play(fixture(clip.file));
  ASSERT_TRUE(waitUntilStopped(player));

  expectPlayedWhole(*outputs.log(0), clip.rate, clip.channels, expected.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlaysLikeLibsndfile,
    ::testing::Values(ClipCase{"pcm.wav", 44100, 2},
                      ClipCase{"wav_u8_mono.wav", 22050, 1},
                      ClipCase{"wav_u8_stereo.wav", 22050, 2},
                      ClipCase{"wav_s16_mono.wav", 22050, 1},
                      ClipCase{"wav_s16_stereo.wav", 22050, 2},
                      ClipCase{"wav_s24_mono.wav", 22050, 1},
                      ClipCase{"wav_s24_stereo.wav", 22050, 2},
                      ClipCase{"wav_s32_mono.wav", 22050, 1},
                      ClipCase{"wav_s32_stereo.wav", 22050, 2},
                      ClipCase{"wav_f32_mono.wav", 22050, 1},
                      ClipCase{"wav_f32_stereo.wav", 22050, 2},
                      ClipCase{"rf64_s16_stereo.wav", 22050, 2},
                      ClipCase{"flac_44k_stereo.flac", 44100, 2},
                      ClipCase{"flac_22k_mono.flac", 22050, 1},
                      ClipCase{"vorbis_44k_stereo.ogg", 44100, 2},
                      ClipCase{"vorbis_22k_mono.ogg", 22050, 1},
                      ClipCase{"opus_48k_stereo.opus", 48000, 2},
                      ClipCase{"opus_48k_mono.opus", 48000, 1}),
    fixtureTestName<::testing::TestParamInfo<ClipCase>>);

std::string le32(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

std::vector<std::int16_t> playedSamples(const std::string& path, double gainDb = 0.0) {
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(path, gainDb);
  EXPECT_TRUE(waitUntilStopped(player));
  return outputs.log(0)->written();
}

// The content decides, never the name: FLAC called .mp3 plays as FLAC, MP3
// called .wav as MP3, and FLAC behind an ID3v2 tag as the same FLAC.
TEST(AudioPlayer, ContentNotNameChoosesTheDecoder) {
  TempFolder folder;
  const auto flac = sndfileReferenceDecode(fixture("flac_44k_stereo.flac")).samples;
  EXPECT_EQ(playedSamples(folder.write("song.mp3", fixtureBytes("flac_44k_stereo.flac"))), flac);
  EXPECT_EQ(playedSamples(folder.write("song.wav", fixtureBytes("cbr_22k_mono.mp3"))),
            referenceDecode(fixture("cbr_22k_mono.mp3")).samples);
  EXPECT_EQ(playedSamples(fixture("id3v23_flac_44k_stereo.flac")), flac);
}

// MPEG frames in a WAV container (format tag 0x55) play as the MPEG clip
// they are, as they did before WAV files were read.
TEST(AudioPlayer, MpegInsideAWavContainerPlaysAsMpeg) {
  TempFolder folder;
  const Bytes mp3 = fixtureBytes("cbr_44k_stereo_a.mp3");
  const Bytes format = Bytes("\x55\x00\x02\x00", 4) + le32(44100) + le32(16000) +
                       Bytes("\x01\x00\x00\x00\x0c\x00\x01\x00\x02\x00\x00\x00\x00\x00\x01\x00\x71\x05", 18);
  const Bytes body = "WAVE" + ("fmt " + le32(static_cast<std::uint32_t>(format.size())) + format) + "data" +
                     le32(static_cast<std::uint32_t>(mp3.size())) + mp3;
  const std::string path = folder.write("mpeg.wav", "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body);
  EXPECT_EQ(playedSamples(path), referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples);
}

// Refused in silence: more channels than two, and headers that promise a
// format but hold none.
TEST(AudioPlayer, UndecodableClipsNeverOpenTheDevice) {
  TempFolder folder;
  const Bytes flac = fixtureBytes("flac_44k_stereo.flac");
  const Bytes wave = fixtureBytes("wav_s16_stereo.wav");
  const Bytes ogg = fixtureBytes("opus_48k_stereo.opus");
  for (const std::string& path :
       {fixture("wav_s16_3ch.wav"), folder.write("cut.flac", flac.substr(0, 20)),
        folder.write("cut.wav", wave.substr(0, 16)), folder.write("cut.opus", ogg.substr(0, 40)),
        folder.write("junk.wav", Bytes("RIFF\xff\xff\xff\xffWAVE", 12) + Bytes(4000, '\x55'))}) {
    SCOPED_TRACE(path);
    CaptureFactory outputs;
    AudioPlayer player(outputs.factory());
    player.play(path);
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_EQ(outputs.log(0)->count(Kind::kOpen), 0u);
  }
}

// The per-play gain scales every sample, saturating at full scale, in every
// format; 0 dB hands the decoded samples over untouched.
TEST(AudioPlayer, GainScalesEverySampleAndSaturates) {
  for (const char* file : {"wav_s16_stereo.wav", "cbr_22k_mono.mp3", "opus_48k_mono.opus"}) {
    SCOPED_TRACE(file);
    const auto plain = playedSamples(fixture(file));
    const auto quieter = playedSamples(fixture(file), -20.0);
    const auto louder = playedSamples(fixture(file), 20.0);
    ASSERT_EQ(quieter.size(), plain.size());
    ASSERT_EQ(louder.size(), plain.size());
    bool saturated = false;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      ASSERT_NEAR(quieter[i], plain[i] / 10.0, 0.5 + 1e-9) << "sample " << i;
      const double loud = std::clamp(plain[i] * 10.0, -32768.0, 32767.0);
      ASSERT_NEAR(louder[i], loud, 0.5 + 1e-9 + std::abs(loud) * 1e-6) << "sample " << i;
      saturated = saturated || std::abs(plain[i] * 10.0) > 32767.0;
    }
    EXPECT_TRUE(saturated) << "the clip never reached full scale at +20 dB";
  }
}

// A clip followed by gigabytes of zeros (a sparse file) plays and ends at
// once: neither the open nor the end reads through the zeros. Opus loses at
// most its last 20 ms frame there, as libsndfile decodes it by path: its
// length comes from the last page, which the zeros hide.
TEST(AudioPlayer, NewFormatsFollowedByGigabytesOfZerosPlayWhole) {
  TempFolder folder;
  struct Case {
    const char* file;
    std::size_t mayLose;  // samples
  };
  for (const Case& c : {Case{"flac_44k_stereo.flac", 0}, Case{"vorbis_44k_stereo.ogg", 0},
                        Case{"opus_48k_stereo.opus", 960 * 2}}) {
    SCOPED_TRACE(c.file);
    const std::string tail = folder.write(std::string("tail_") + c.file, fixtureBytes(c.file));
    std::filesystem::resize_file(tail, 4ULL << 30);
    const auto played = playedSamples(tail);
    const auto expected = sndfileReferenceDecode(fixture(c.file)).samples;
    ASSERT_LE(played.size(), expected.size());
    EXPECT_GE(played.size() + c.mayLose, expected.size());
    EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.begin()));
  }
}

// A header that promises a 30 GB sparse file of audio: WAV claiming the
// whole file as samples, FLAC and Ogg whose first block is all there is.
// None of them holds the player: it plays silence or nothing, the next clip
// cuts it off at once and plays whole, and nothing is left to join.
TEST(AudioPlayer, HeadersOverHugeSparseFilesHoldNothing) {
  TempFolder folder;
  const Bytes wave = "RIFF" + le32(0xffffffffu) + "WAVE" + "fmt " + le32(16) + Bytes("\x01\x00\x02\x00", 4) +
                     le32(44100) + le32(44100 * 4) + Bytes("\x04\x00\x10\x00", 4) + "data" + le32(0xffffffffu);
  const Bytes ogg = fixtureBytes("vorbis_44k_stereo.ogg").substr(0, 58);  // its first page
  CaptureOptions options;
  options.capacityFrames = 1 << 16;  // a device that fills up, not 30 GB in memory
  CaptureFactory outputs(options);
  AudioPlayer player(outputs.factory());
  for (const auto& [name, head] : {std::pair{"wave.wav", wave}, std::pair{"flac.flac", Bytes("fLaC")},
                                   std::pair{"ogg.ogg", ogg}}) {
    SCOPED_TRACE(name);
    const std::string path = folder.write(name, head);
    std::filesystem::resize_file(path, 30ULL << 30);
    player.play(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::size_t next = outputs.made();
    player.play(fixture("cbr_22k_mono.mp3"));
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_EQ(outputs.log(next)->written(), referenceDecode(fixture("cbr_22k_mono.mp3")).samples);
    EXPECT_EQ(player.playersLeftToJoin(), 0u);
    for (const std::int16_t sample : outputs.log(next - 1)->written()) ASSERT_EQ(sample, 0);
  }
}

// Counts the bytes the decoder reads and where it reads them.
class CountingClip final : public ClipSource {
 public:
  explicit CountingClip(std::uint64_t size, Bytes head) : size_(size), head_(std::move(head)) {}
  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
    if (offset >= size_) return 0;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
    for (std::size_t i = 0; i < n; ++i) into[i] = offset + i < head_.size() ? head_[offset + i] : 0;
    read_ += n;
    return n;
  }
  std::uint64_t read() const { return read_; }

 private:
  std::uint64_t size_;
  Bytes head_;
  std::uint64_t read_ = 0;
};

// Opening a clip and decoding its first block reads the same few bytes
// whether the file is a megabyte or a gigabyte long.
TEST(OpenClipDecoder, FirstBlockCostsTheSameForAnyFileSize) {
  for (const char* file : {"wav_s16_stereo.wav", "flac_44k_stereo.flac", "vorbis_44k_stereo.ogg",
                           "opus_48k_stereo.opus", "cbr_44k_stereo_a.mp3"}) {
    SCOPED_TRACE(file);
    std::uint64_t readFor[2] = {0, 0};
    int i = 0;
    for (const std::uint64_t size : {1ULL << 20, 1ULL << 30}) {
      CountingClip clip(size, fixtureBytes(file));
      const std::atomic<bool> stop{false};
      const auto decoder = openClipDecoder(clip, stop);
      ASSERT_NE(decoder, nullptr);
      std::span<const std::int16_t> samples;
      ASSERT_EQ(decoder->next(&samples), ClipDecoder::Status::kSamples);
      readFor[i++] = clip.read();
    }
    EXPECT_EQ(readFor[1], readFor[0]);
    EXPECT_LT(readFor[1], 1u << 20);
  }
}

// Set stop, and libsndfile's next read ends the clip: no decoder is made.
TEST(OpenClipDecoder, StopEndsTheOpen) {
  const Bytes bytes = fixtureBytes("flac_44k_stereo.flac");
  MemoryClip clip(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  const std::atomic<bool> stop{true};
  EXPECT_EQ(openClipDecoder(clip, stop), nullptr);
}

}  // namespace
}  // namespace ravelko::testing
