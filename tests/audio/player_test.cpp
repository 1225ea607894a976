#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "audio/audio_player.h"
#include "audio/player.h"
#include "tests/audio/capture_output.h"
#include "tests/audio/reference_decode.h"

namespace ravelko::testing {
namespace {

using namespace std::chrono_literals;
using Kind = CaptureEvent::Kind;

int threadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

// Polls, since the player tells nobody when a clip ends. The limit catches
// hangs; it is no speed goal.
bool waitUntilStopped(const AudioPlayer& player) {
  for (int i = 0; i < 1000; ++i) {
    if (player.current() != nullptr && stateOf(*player.current()) == PlayerState::kStopped) {
      return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::vector<Kind> kindsOf(const CaptureLog& log) {
  std::vector<Kind> kinds;
  for (const auto& event : log.events()) {
    if (kinds.empty() || kinds.back() != event.kind) kinds.push_back(event.kind);
  }
  return kinds;
}

struct ClipCase {
  const char* file;
  int rate;
  int channels;
};

void PrintTo(const ClipCase& c, std::ostream* out) {
  *out << c.file << " (" << c.rate << " Hz, " << c.channels << " ch)";
}

class PlaysLikeLibmpg123 : public ::testing::TestWithParam<ClipCase> {};

// Every accepted kind of stream reaches the device whole, sample for sample
// as libmpg123 decodes the file by itself, in the stream's own format, and
// the clip then drains and closes and the player stays Stopped.
TEST_P(PlaysLikeLibmpg123, WholeClipInItsOwnFormat) {
  const ClipCase& clip = GetParam();
  const Decoded expected = referenceDecode(fixture(clip.file));
  ASSERT_FALSE(expected.samples.empty());
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());

  player.play(fixture(clip.file));
  ASSERT_TRUE(waitUntilStopped(player));

  const auto log = outputs.log(0);
  const auto events = log->events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, Kind::kOpen);
  EXPECT_EQ(events.front().rate, clip.rate);
  EXPECT_EQ(events.front().channels, clip.channels);
  EXPECT_EQ(log->written(), expected.samples);
  EXPECT_EQ(kindsOf(*log), (std::vector<Kind>{Kind::kOpen, Kind::kWrite, Kind::kDrain, Kind::kClose}));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlaysLikeLibmpg123,
    ::testing::Values(ClipCase{"cbr_44k_stereo_a.mp3", 44100, 2},
                      ClipCase{"cbr_22k_mono.mp3", 22050, 1},
                      ClipCase{"cbr_48k_stereo.mp3", 48000, 2},
                      ClipCase{"vbr_xing_44k_stereo.mp3", 44100, 2},
                      ClipCase{"id3v23_44k_stereo.mp3", 44100, 2},
                      ClipCase{"id3v23_decoy_44k_stereo.mp3", 44100, 2},
                      ClipCase{"id3v1_44k_stereo.mp3", 44100, 2},
                      ClipCase{"layer2_44k_stereo.mp2", 44100, 2},
                      ClipCase{"truncated_44k_stereo.mp3", 44100, 2}),
    [](const auto& info) {
      std::string name = info.param.file;
      for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// The decoy fixture's tag holds clip B's opening frames and then clip A
// follows: only a player that skips the tag by its size plays pure A.
TEST(AudioPlayer, Id3v23TagBytesNeverReachTheDecoder) {
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(fixture("id3v23_decoy_44k_stereo.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(0)->written(), referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples);
}

TEST(AudioPlayer, DamagedFramesAreSkippedAndTheRestDecodes) {
  const Decoded clean = referenceDecode(fixture("cbr_44k_stereo_a.mp3"));
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(fixture("damaged_44k_stereo.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));

  const auto heard = outputs.log(0)->written();
  EXPECT_EQ(outputs.log(0)->count(Kind::kDrain), 1u);
  // Something was dropped, and the frames well after the damage are intact.
  ASSERT_LT(heard.size(), clean.samples.size());
  const std::size_t tail = 8192;
  ASSERT_GT(heard.size(), tail);
  EXPECT_TRUE(std::equal(heard.end() - tail, heard.end(), clean.samples.end() - tail));
}

TEST(AudioPlayer, FilesWithoutAnMpegStreamNeverOpenTheDevice) {
  for (const char* file : {"pcm.wav", "text.txt", "empty.mp3"}) {
    SCOPED_TRACE(file);
    CaptureFactory outputs;
    AudioPlayer player(outputs.factory());
    player.play(fixture(file));
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_EQ(outputs.log(0)->count(Kind::kOpen), 0u);
    EXPECT_EQ(outputs.log(0)->count(Kind::kWrite), 0u);
  }
}

// A device that fills up and stops consuming keeps A sounding (its worker
// blocked in write) until B arrives.
TEST(AudioPlayer, BCutsOffAAndStartsFromItsFirstFrame) {
  CaptureFactory outputs({.capacityFrames = 2 * 1152});
  AudioPlayer player(outputs.factory());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));

  player.play(fixture("cbr_44k_stereo_b.mp3"));
  const auto a = outputs.log(0)->events();
  // A was reset and closed before play returned, and after that nothing more.
  ASSERT_GE(a.size(), 2u);
  EXPECT_EQ(a.back().kind, Kind::kClose);
  EXPECT_EQ(outputs.log(0)->count(Kind::kReset), 1u);
  EXPECT_EQ(outputs.log(0)->count(Kind::kDrain), 0u);

  ASSERT_TRUE(outputs.log(1)->waitFor(Kind::kWrite));
  const auto b = outputs.log(1)->events();
  const Decoded expected = referenceDecode(fixture("cbr_44k_stereo_b.mp3"));
  ASSERT_EQ(b[1].kind, Kind::kWrite);
  ASSERT_LE(b[1].samples.size(), expected.samples.size());
  EXPECT_TRUE(std::equal(b[1].samples.begin(), b[1].samples.end(), expected.samples.begin()));
  player.removeCurrent();
  EXPECT_EQ(outputs.log(0)->events().size(), a.size());
}

TEST(AudioPlayer, PlayingTheSameClipAgainRestartsIt) {
  CaptureFactory outputs({.capacityFrames = 3 * 1152});
  AudioPlayer player(outputs.factory());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(1)->waitFor(Kind::kWrite));
  const auto first = outputs.log(0)->events().at(1).samples;
  const auto again = outputs.log(1)->events().at(1).samples;
  EXPECT_EQ(again, first);
  EXPECT_EQ(outputs.log(0)->events().back().kind, Kind::kClose);
}

TEST(AudioPlayer, PauseStopsDeliveryAtOnceAndIsOneWay) {
  CaptureFactory outputs({.writeTime = 2ms});
  AudioPlayer player(outputs.factory());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));
  player.pause();
  player.pause();
  const auto atPause = outputs.log(0)->events();
  std::this_thread::sleep_for(200ms);  // long enough to play the whole clip

  const auto later = outputs.log(0)->events();
  EXPECT_EQ(stateOf(*player.current()), PlayerState::kPaused);
  EXPECT_EQ(outputs.log(0)->count(Kind::kPause), 1u);
  EXPECT_EQ(outputs.log(0)->count(Kind::kResume), 0u);
  EXPECT_EQ(outputs.log(0)->count(Kind::kDrain), 0u);
  // A block the worker had already taken to the device may land; none after.
  EXPECT_LE(later.size(), atPause.size() + 1);

  // The next play discards the paused clip.
  player.play(fixture("cbr_44k_stereo_b.mp3"));
  EXPECT_EQ(outputs.log(0)->events().back().kind, Kind::kClose);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(1)->written(), referenceDecode(fixture("cbr_44k_stereo_b.mp3")).samples);
}

TEST(AudioPlayer, PauseWithNothingPlayingDoesNothing) {
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.pause();
  EXPECT_EQ(player.current(), nullptr);

  player.play(fixture("cbr_22k_mono.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));
  player.pause();
  EXPECT_EQ(stateOf(*player.current()), PlayerState::kStopped);
  EXPECT_EQ(outputs.log(0)->count(Kind::kPause), 0u);
}

TEST(AudioPlayer, AbsentFileSilencesTheClipAndLeavesAStoppedPlayer) {
  CaptureFactory outputs({.capacityFrames = 1152});
  AudioPlayer player(outputs.factory());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));

  player.play(fixture("no such clip.mp3"));
  EXPECT_EQ(outputs.log(0)->events().back().kind, Kind::kClose);
  ASSERT_NE(player.current(), nullptr);
  EXPECT_EQ(stateOf(*player.current()), PlayerState::kStopped);
  player.pause();
  EXPECT_EQ(stateOf(*player.current()), PlayerState::kStopped);
  EXPECT_TRUE(outputs.log(1)->events().empty());
}

TEST(AudioPlayer, EmptyPathSilencesTheClipAndEmptiesTheSlot) {
  CaptureFactory outputs({.capacityFrames = 1152});
  AudioPlayer player(outputs.factory());
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));

  player.play("");
  EXPECT_EQ(outputs.log(0)->events().back().kind, Kind::kClose);
  EXPECT_EQ(player.current(), nullptr);
  EXPECT_EQ(outputs.made(), 1u);
}

TEST(AudioPlayer, NoThreadOutlivesRemoval) {
  // ThreadSanitizer's runtime starts a helper thread with the process's
  // first thread; let that happen before counting.
  std::thread([] {}).join();
  const int before = threadCount();
  CaptureFactory outputs({.capacityFrames = 1152});
  {
    AudioPlayer player(outputs.factory());
    player.play(fixture("cbr_44k_stereo_a.mp3"));
    ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));
    EXPECT_GT(threadCount(), before);
    player.play(fixture("cbr_44k_stereo_b.mp3"));
    ASSERT_TRUE(outputs.log(1)->waitFor(Kind::kWrite));
    player.removeCurrent();
    EXPECT_EQ(threadCount(), before);
    player.play(fixture("cbr_44k_stereo_a.mp3"));
  }  // the destructor removes the clip, as at exit
  EXPECT_EQ(threadCount(), before);
  EXPECT_EQ(outputs.log(2)->count(Kind::kReset), 1u);
}

// The engine plays a list in order, each entry once per pass.
TEST(Player, PlaysEveryEntryOfTheListForEachPass) {
  CaptureFactory outputs;
  const Text list = fixture("cbr_22k_mono.mp3") + '\0' + fixture("no such clip.mp3") + '\0' +
                    fixture("cbr_44k_stereo_b.mp3") + '\0' + '\0';
  PlayerPtr player = CreatePlayer(list, 2, outputs.factory());
  ASSERT_NE(player, nullptr);
  NewPlay(*player);
  for (int i = 0; i < 1000 && stateOf(*player) != PlayerState::kStopped; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_EQ(stateOf(*player), PlayerState::kStopped);
  RemovePlayer(std::move(player));

  std::vector<int> rates;
  for (const auto& event : outputs.log(0)->events()) {
    if (event.kind == Kind::kOpen) rates.push_back(event.rate);
  }
  EXPECT_EQ(rates, (std::vector<int>{22050, 44100, 22050, 44100}));
}

TEST(Player, EmptyListMakesNoPlayer) {
  CaptureFactory outputs;
  EXPECT_EQ(CreatePlayer(Text(2, '\0'), 1, outputs.factory()), nullptr);
  EXPECT_EQ(CreatePlayer("unterminated", 1, outputs.factory()), nullptr);
}

}  // namespace
}  // namespace ravelko::testing
