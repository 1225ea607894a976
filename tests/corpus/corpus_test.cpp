// Damaged and disguised MP3 files played through the real AudioPlayer: files
// cut at every frame boundary, with flipped bits, junk in front, ID3v2 tags
// claiming huge sizes, tags of every kind around clips whose channel mode
// switches, empty files and other files named ".mp3". Each is made
// at test time from the audio fixtures. For every one: play() returns at
// once, the clip ends (no hang), the device sees well-formed calls, and the
// next play of a good file sounds it whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_player.h"
#include "audio/player.h"
#include "audio/pulse/pulse_output.h"
#include "tests/audio/capture_output.h"
#include "tests/audio/clip_variants.h"
#include "tests/audio/reference_decode.h"

namespace ravelko::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Kind = CaptureEvent::Kind;

// Hang guards, not speed goals: play() only starts a thread, and a clip of
// these sizes decodes in milliseconds.
constexpr auto kPlayReturns = 1s;
constexpr auto kClipEnds = 10s;

const char* const kGood = "cbr_44k_stereo_a.mp3";

struct CorpusFile {
  std::string name;
  Bytes bytes;
};

// Offsets where a frame header could begin: every frame boundary is one of
// them, and so are a few sync-like byte pairs inside frames, which are worth
// cutting at too.
std::vector<std::size_t> syncOffsets(const Bytes& bytes) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xFF &&
        (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xE0) {
      offsets.push_back(i);
    }
  }
  return offsets;
}

Bytes junk(std::mt19937& random, std::size_t size) {
  Bytes bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

Bytes id3v2Header(int major, const unsigned char size[4]) {
  Bytes header = "ID3";
  header += static_cast<char>(major);
  header += '\0';
  header += '\0';
  for (int i = 0; i < 4; ++i) header += static_cast<char>(size[i]);
  return header;
}

std::vector<CorpusFile> truncations() {
  std::vector<CorpusFile> files;
  for (const char* source : {"cbr_44k_stereo_a.mp3", "cbr_22k_mono.mp3", "vbr_xing_44k_stereo.mp3",
                             "id3v23_44k_stereo.mp3", "layer2_44k_stereo.mp2"}) {
    const Bytes bytes = fixtureBytes(source);
    for (std::size_t at : syncOffsets(bytes)) {
      // At the boundary, and inside the header that starts there.
      for (std::size_t cut : {at, at + 1, at + 3, at + 5}) {
        if (cut > bytes.size()) continue;
        files.push_back({std::string(source) + ".cut" + std::to_string(cut) + ".mp3",
                         bytes.substr(0, cut)});
      }
      // And the same frames with the head cut off instead.
      files.push_back({std::string(source) + ".from" + std::to_string(at) + ".mp3", bytes.substr(at + 1)});
    }
  }
  return files;
}

std::vector<CorpusFile> bitFlips() {
  std::mt19937 random(20261213);
  std::vector<CorpusFile> files;
  for (const char* source : {"cbr_44k_stereo_a.mp3", "cbr_48k_stereo.mp3", "layer2_44k_stereo.mp2",
                             "id3v23_44k_stereo.mp3"}) {
    const Bytes bytes = fixtureBytes(source);
    const std::vector<std::size_t> headers = syncOffsets(bytes);
    for (int n = 0; n < 40; ++n) {
      Bytes flipped = bytes;
      const int flips = 1 + n % 8;
      for (int f = 0; f < flips; ++f) {
        // Half of the flips land in frame headers, where they change what
        // the recogniser and the decoder think the stream is.
        const std::size_t at = n % 2 == 0 && !headers.empty()
                                   ? headers[random() % headers.size()] + random() % 4
                                   : random() % bytes.size();
        if (at < flipped.size()) flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
      }
      files.push_back({std::string(source) + ".flip" + std::to_string(n) + ".mp3", flipped});
    }
  }
  return files;
}

std::vector<CorpusFile> junkPrefixes() {
  std::mt19937 random(7);
  const Bytes good = fixtureBytes(kGood);
  std::vector<CorpusFile> files;
  for (std::size_t size : {1u, 3u, 100u, 4095u, 4096u, 4097u, 65536u, 1u << 20}) {
    files.push_back({"junk" + std::to_string(size) + ".mp3", junk(random, size) + good});
  }
  // Headers that almost chain: the recogniser must give up on them and go on.
  Bytes decoys;
  for (int i = 0; i < 200; ++i) decoys += "\xFF\xFB\x90\x64" + Bytes(100, '\x55');
  files.push_back({"decoys.mp3", decoys + good});
  files.push_back({"syncs.mp3", Bytes(100000, '\xFF') + good});
  files.push_back({"zeros.mp3", Bytes(100000, '\0') + good});
  return files;
}

std::vector<CorpusFile> id3Sizes() {
  const Bytes good = fixtureBytes(kGood);
  const unsigned char huge[4] = {0x7F, 0x7F, 0x7F, 0x7F};       // 256 MiB less one
  const unsigned char notSynchsafe[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  const unsigned char zero[4] = {0, 0, 0, 0};
  const std::size_t exact = good.size();
  const unsigned char wholeFile[4] = {static_cast<unsigned char>((exact >> 21) & 0x7F),
                                      static_cast<unsigned char>((exact >> 14) & 0x7F),
                                      static_cast<unsigned char>((exact >> 7) & 0x7F),
                                      static_cast<unsigned char>(exact & 0x7F)};
  const unsigned char oneLess[4] = {wholeFile[0], wholeFile[1], wholeFile[2],
                                    static_cast<unsigned char>(wholeFile[3] - 1)};
  return {
      {"id3_huge.mp3", id3v2Header(3, huge) + good},
      {"id3_huge_alone.mp3", id3v2Header(3, huge)},
      {"id3_not_synchsafe.mp3", id3v2Header(3, notSynchsafe) + good},
      {"id3_v4_huge.mp3", id3v2Header(4, huge) + good},
      {"id3_v2_huge.mp3", id3v2Header(2, huge) + good},
      {"id3_zero.mp3", id3v2Header(3, zero) + good},
      {"id3_whole_file.mp3", id3v2Header(3, wholeFile) + good},
      {"id3_one_less.mp3", id3v2Header(3, oneLess) + good},
      {"id3_header_cut.mp3", id3v2Header(3, huge).substr(0, 7)},
      {"id3v1_alone.mp3", "TAG" + Bytes(125, 'x')},
      {"id3v1_over_frames.mp3", good.substr(0, 200) + "TAG" + Bytes(125, 'x')},
  };
}

// Tags of every kind around clips, some with their channel mode switching
// from frame to frame, whole and cut short and with flipped bits: each
// plays and ends, and the good clip after it sounds whole.
std::vector<CorpusFile> tagsAndModes() {
  std::mt19937 random(31);
  const Bytes a = fixtureBytes(kGood);
  const Bytes switching = alternatingStereoModes(a);
  const std::vector<CorpusFile> whole = {
      {"v22_cover.mp3", id3v2Tag(2, true, false) + a},
      {"v23_cover.mp3", id3v2Tag(3, true, false) + switching},
      {"v24_footer.mp3", id3v2Tag(4, false, true) + a},
      {"v24_cover_footer.mp3", id3v2Tag(4, true, true) + switching},
      {"ape_v1.mp3", a + apeTag(true) + id3v1Tag()},
      {"ape_bare.mp3", switching + apeTag(false)},
      {"every_tag.mp3", id3v2Tag(4, true, true) + switching + apeTag(true) + id3v1Tag()},
      {"switching.mp3", switching},
      {"ape_alone.mp3", apeTag(true)},
      {"v24_cover_alone.mp3", id3v2Tag(4, true, false)},
  };
  std::vector<CorpusFile> files = whole;
  for (const CorpusFile& file : whole) {
    for (std::size_t cut : {file.bytes.size() / 3, file.bytes.size() - 40}) {
      files.push_back({file.name + ".cut" + std::to_string(cut), file.bytes.substr(0, cut)});
    }
    for (int n = 0; n < 6; ++n) {
      Bytes flipped = file.bytes;
      for (int f = 0; f < 1 + n; ++f) {
        const std::size_t at = random() % flipped.size();
        flipped[at] = static_cast<char>(flipped[at] ^ (1 << (random() % 8)));
      }
      files.push_back({file.name + ".flip" + std::to_string(n), flipped});
    }
  }
  return files;
}

std::vector<CorpusFile> disguised() {
  std::mt19937 random(99);
  return {
      {"empty.mp3", ""},
      {"text.mp3", fixtureBytes("text.txt")},
      {"wave.mp3", fixtureBytes("pcm.wav")},
      {"random.mp3", junk(random, 300000)},
      {"all_ff.mp3", Bytes(5000, '\xFF')},
      {"all_zero.mp3", Bytes(5000, '\0')},
      {"one_byte.mp3", "\xFF"},
      {"header_only.mp3", "\xFF\xFB\x90\x64"},
      {"png.mp3", "\x89PNG\r\n\x1A\n" + junk(random, 2000)},
  };
}

bool waitUntilStopped(const AudioPlayer& player) {
  return player.current() == nullptr ||
         WaitUntilStopped(*player.current(), kClipEnds);
}

// open, then writes of whole frames, then at most one drain, then close; or
// nothing at all when the file held no stream.
void expectWellFormed(const std::vector<CaptureEvent>& events) {
  if (events.empty()) return;
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events.front().kind, Kind::kOpen);
  EXPECT_EQ(events.back().kind, Kind::kClose);
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    const bool lastBeforeClose = i + 2 == events.size();
    EXPECT_TRUE(events[i].kind == Kind::kWrite || (events[i].kind == Kind::kDrain && lastBeforeClose))
        << "event " << i << " of " << events.size();
  }
}

class Corpus : public ::testing::Test {
 protected:
  // Plays file, waits for its end, then plays the good clip, which must
  // sound whole.
  void playThenGood(const CorpusFile& file) {
    SCOPED_TRACE(file.name + " (" + std::to_string(file.bytes.size()) + " bytes)");
    const std::size_t before = outputs_.made();
    playPromptly(folder_.write(file.name, file.bytes));
    ASSERT_TRUE(waitUntilStopped(player_)) << "the clip never ended";
    if (outputs_.made() > before) expectWellFormed(outputs_.log(before)->events());
    expectGoodPlaysWhole();
  }

  // Plays file on a slow device and cuts it off at once with the good clip.
  void cutOffByGood(const CorpusFile& file) {
    SCOPED_TRACE(file.name + " cut off");
    CaptureFactory slow(CaptureOptions{SIZE_MAX, 2ms});
    AudioPlayer player(slow.factory());
    const auto start = Clock::now();
    player.play(folder_.write(file.name, file.bytes));
    player.play(fixture(kGood));
    EXPECT_LT(Clock::now() - start, 2 * kPlayReturns);
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_EQ(slow.log(slow.made() - 1)->written(), good_.samples);
  }

  void run(const std::vector<CorpusFile>& files) {
    ASSERT_FALSE(good_.samples.empty());
    RecordProperty("files", static_cast<int>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
      playThenGood(files[i]);
      if (i % 8 == 0) cutOffByGood(files[i]);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }

 private:
  void playPromptly(const std::string& path) {
    const auto start = Clock::now();
    player_.play(path);
    EXPECT_LT(Clock::now() - start, kPlayReturns) << "play() did not return promptly";
  }

  void expectGoodPlaysWhole() {
    const std::size_t index = outputs_.made();
    playPromptly(fixture(kGood));
    ASSERT_TRUE(waitUntilStopped(player_)) << "the good clip never ended";
    ASSERT_EQ(outputs_.made(), index + 1);
    EXPECT_EQ(outputs_.log(index)->written(), good_.samples) << "the good clip after it was not whole";
  }

  const Decoded good_ = referenceDecode(fixture(kGood));
  TempFolder folder_;
  CaptureFactory outputs_;
  AudioPlayer player_{outputs_.factory()};
};

TEST_F(Corpus, FilesCutAtEveryFrameBoundary) { run(truncations()); }
TEST_F(Corpus, FilesWithFlippedBits) { run(bitFlips()); }
TEST_F(Corpus, JunkBeforeAGoodStream) { run(junkPrefixes()); }
TEST_F(Corpus, Id3TagsOfEverySize) { run(id3Sizes()); }
TEST_F(Corpus, EmptyAndOtherFilesNamedMp3) { run(disguised()); }
TEST_F(Corpus, TagsOfEveryKindAndSwitchingChannelModes) { run(tagsAndModes()); }

// A few of the same through the real sound server, where the device's own
// waits are real: after each bad file the good clip still plays to its end,
// which on a real device takes about its length.
TEST(CorpusOnTheSoundServer, GoodClipStillPlaysAfterBadFiles) {
  if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "no sound server (PULSE_SERVER)";
  const Decoded good = referenceDecode(fixture(kGood));
  const auto length = std::chrono::duration<double>(
      static_cast<double>(good.samples.size()) / good.channels / good.rate);
  TempFolder folder;
  AudioPlayer player(pulseOutputs());
  // Each good clip takes seconds through the server, so only one of a kind.
  const auto none = disguised();
  const auto tags = id3Sizes();
  const auto cuts = truncations();
  const std::vector<CorpusFile> files = {none[0], none[2], none[3], tags[0], tags[10],
                                         cuts[cuts.size() / 3], cuts[cuts.size() - 1]};
  for (const CorpusFile& file : files) {
    SCOPED_TRACE(file.name);
    auto start = Clock::now();
    player.play(folder.write(file.name, file.bytes));
    EXPECT_LT(Clock::now() - start, kPlayReturns);
    ASSERT_TRUE(waitUntilStopped(player));
    start = Clock::now();
    player.play(fixture(kGood));
    ASSERT_TRUE(waitUntilStopped(player));
    // Half its length: a play that failed ends at once, a clip that sounded
    // cannot end before the device has played most of it.
    EXPECT_GT(Clock::now() - start, length * 0.5) << "the good clip did not sound";
  }
}

}  // namespace
}  // namespace ravelko::testing
