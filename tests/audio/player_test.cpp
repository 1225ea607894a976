#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>

#include "audio/audio_player.h"
#include "audio/player.h"
#include "tests/audio/capture_output.h"
#include "tests/audio/clip_variants.h"
#include "tests/audio/player_waits.h"
#include "tests/audio/reference_decode.h"
#include "tests/audio/test_platform.h"

namespace ravelko::testing {
namespace {

using namespace std::chrono_literals;
using Kind = CaptureEvent::Kind;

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

  expectPlayedWhole(*outputs.log(0), clip.rate, clip.channels, expected.samples);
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
    fixtureTestName<::testing::TestParamInfo<ClipCase>>);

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

TEST(AudioPlayer, FilesWithoutAudioNeverOpenTheDevice) {
  for (const char* file : {"text.txt", "empty.mp3"}) {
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
  // A falls silent before anything of B exists; its worker may wind down
  // while B's starts.
  bool aSilentBeforeB = false;
  AudioPlayer player([&, make = outputs.factory()] {
    if (outputs.made() == 1) aSilentBeforeB = outputs.log(0)->count(Kind::kReset) == 1;
    return make();
  });
  player.play(fixture("cbr_44k_stereo_a.mp3"));
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kWrite));

  player.play(fixture("cbr_44k_stereo_b.mp3"));
  EXPECT_TRUE(aSilentBeforeB);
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
  // The file is opened on the worker, which finds out at once.
  ASSERT_TRUE(waitUntilStopped(player));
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
  EXPECT_EQ(player.current(), nullptr);
  // The clip's worker closes the output as it winds down: on its kept
  // thread, or, when the machine held it inside a read for longer than the
  // player waits, on the reaper. Nothing sounds meanwhile (the output was
  // reset), and nothing comes after the close.
  ASSERT_TRUE(outputs.log(0)->waitFor(Kind::kClose));
  EXPECT_EQ(outputs.log(0)->events().back().kind, Kind::kClose);
  EXPECT_EQ(outputs.made(), 1u);
}

// The slot keeps two worker threads parked, for a clip and the last one
// winding down beside it: cutting clip after clip needs no more, and none
// outlives the slot.
TEST(AudioPlayer, ClipsReuseTheKeptThreadsAndNoneOutlivesThePlayer) {
  // ThreadSanitizer's runtime starts a helper thread with the process's
  // first thread; let that happen before counting.
  std::thread([] {}).join();
  const int before = threadCount();
  CaptureFactory outputs({.capacityFrames = 1152});
  {
    AudioPlayer player(outputs.factory());
    EXPECT_EQ(threadCount(), before + 2);
    for (std::size_t clip = 0; clip < 20; ++clip) {
      player.play(fixture(clip % 2 ? "cbr_44k_stereo_b.mp3" : "cbr_44k_stereo_a.mp3"));
      if (clip % 4 == 0) {
        ASSERT_TRUE(outputs.log(clip)->waitFor(Kind::kWrite));
      }
    }
    player.removeCurrent();
    EXPECT_EQ(threadCount(), before + 2);
    player.play(fixture("cbr_44k_stereo_a.mp3"));
  }  // the destructor removes the clip, as at exit
  EXPECT_EQ(threadCount(), before);
  EXPECT_EQ(outputs.log(20)->count(Kind::kReset), 1u);
}

// Tagged as taggers and encoders leave clips: the tags never reach the
// decoder (their pictures and items hold clip B's frames, which would be
// heard), and what the device gets is libmpg123's decode of clip A alone.
class TaggedClip : public ::testing::TestWithParam<TaggedCase> {};

TEST_P(TaggedClip, PlaysTheAudioBetweenTheTagsWhole) {
  const TaggedCase& c = GetParam();
  TempFolder folder;
  const std::string path = folder.write("tagged.mp3", c.front + fixtureBytes("cbr_44k_stereo_a.mp3") + c.back);
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(path);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(0)->written(), referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples);
  EXPECT_EQ(kindsOf(*outputs.log(0)), (std::vector<Kind>{Kind::kOpen, Kind::kWrite, Kind::kDrain, Kind::kClose}));
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TaggedClip,
    ::testing::Values(TaggedCase{"Id3v22", id3v2Tag(2, false, false), ""},
                      TaggedCase{"Id3v22Cover", id3v2Tag(2, true, false), ""},
                      TaggedCase{"Id3v23", id3v2Tag(3, false, false), ""},
                      TaggedCase{"Id3v23Cover", id3v2Tag(3, true, false), ""},
                      TaggedCase{"Id3v24", id3v2Tag(4, false, false), ""},
                      TaggedCase{"Id3v24Cover", id3v2Tag(4, true, false), ""},
                      TaggedCase{"Id3v24Footer", id3v2Tag(4, false, true), ""},
                      TaggedCase{"Id3v24CoverFooter", id3v2Tag(4, true, true), ""},
                      TaggedCase{"TwoId3v2Tags", id3v2Tag(3, false, false) + id3v2Tag(4, true, true), ""},
                      TaggedCase{"ApeWithHeader", "", apeTag(true)},
                      TaggedCase{"ApeWithoutHeader", "", apeTag(false)},
                      TaggedCase{"ApeThenId3v1", "", apeTag(true) + id3v1Tag()},
                      TaggedCase{"EveryTag", id3v2Tag(4, true, true), apeTag(false) + id3v1Tag()}),
    [](const auto& info) { return std::string(info.param.name); });

// Encoders switch the channel-mode field between stereo and joint stereo
// from frame to frame; the stream is one stream from its first frame.
TEST(AudioPlayer, StereoAndJointStereoFramesPlayAsOneStream) {
  const Bytes switching = alternatingStereoModes(fixtureBytes("cbr_44k_stereo_a.mp3"));
  TempFolder folder;
  const std::string path = folder.write("switching.mp3", switching);
  const Decoded expected = referenceDecode(path);
  // Every frame still decodes.
  ASSERT_EQ(expected.samples.size(), referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples.size());
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(path);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(0)->written(), expected.samples);
  EXPECT_EQ(outputs.log(0)->count(Kind::kDrain), 1u);
}

// Frames of another clip's format amid clip A (a damaged header decodes the
// same way): they are dropped, and the clip goes on to its drained end with
// every sample that libmpg123 decodes in A's format.
struct SpliceCase {
  const char* name;
  const char* other;
  std::size_t count;
};

void PrintTo(const SpliceCase& c, std::ostream* out) { *out << c.name; }

class OtherFormatFrames : public ::testing::TestWithParam<SpliceCase> {};

TEST_P(OtherFormatFrames, AreDroppedAndTheClipGoesOn) {
  const SpliceCase& c = GetParam();
  const auto a = framesOf(fixtureBytes("cbr_44k_stereo_a.mp3"));
  const auto other = framesOf(fixtureBytes(c.other));
  ASSERT_GE(other.size(), c.count + 2);
  Bytes spliced;
  for (std::size_t i = 0; i < a.size(); ++i) {
    spliced += a[i];
    if (i + 1 == a.size() / 2) {
      for (std::size_t k = 0; k < c.count; ++k) spliced += other[k + 1];
    }
  }
  TempFolder folder;
  const std::string path = folder.write("spliced.mp3", spliced);
  const Decoded expected = referenceDecode(path);
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(path);
  ASSERT_TRUE(waitUntilStopped(player));
  const auto heard = outputs.log(0)->written();
  EXPECT_EQ(heard, expected.firstFormatSamples);
  EXPECT_EQ(kindsOf(*outputs.log(0)), (std::vector<Kind>{Kind::kOpen, Kind::kWrite, Kind::kDrain, Kind::kClose}));
  // Every frame of A is heard (the samples near the splice differ from a
  // clean decode, as the decoder's state carries the other frames' traces).
  EXPECT_EQ(heard.size(), referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples.size());
}

INSTANTIATE_TEST_SUITE_P(
    Splices, OtherFormatFrames,
    ::testing::Values(SpliceCase{"OneFrameOf48k", "cbr_48k_stereo.mp3", 1},
                      SpliceCase{"ThreeFramesOf48k", "cbr_48k_stereo.mp3", 3},
                      SpliceCase{"OneFrameOfMono22k", "cbr_22k_mono.mp3", 1},
                      SpliceCase{"ThreeFramesOfMono22k", "cbr_22k_mono.mp3", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Only ordinary files are clips. A pipe without a writer, a device that
// never ends, a folder: each is refused at once like an absent file, and
// the next clip plays.
TEST(AudioPlayer, OnlyOrdinaryFilesPlay) {
  TempFolder folder;
  const NoClipPaths noFiles(folder.path());
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  for (const std::string& path : noFiles.paths()) {
    SCOPED_TRACE(path);
    const std::size_t index = outputs.made();
    player.play(path);
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_TRUE(outputs.log(index)->events().empty());
    player.play(fixture("cbr_22k_mono.mp3"));
    ASSERT_TRUE(waitUntilStopped(player));
    EXPECT_EQ(outputs.log(index + 1)->written(), referenceDecode(fixture("cbr_22k_mono.mp3")).samples);
  }
  EXPECT_EQ(player.playersLeftToJoin(), 0u);
}

// One clip of each decoder's kinds, for the tests that hold for all.
auto FormatFixtures() {
  return ::testing::Values("cbr_44k_stereo_a.mp3", "wav_s16_stereo.wav", "flac_44k_stereo.flac",
                           "vorbis_44k_stereo_2s.ogg", "opus_48k_stereo_2s.opus");
}

// Large files cost no more than small ones: a 30 GB sparse file of zeros is
// given up 1 MiB in, and a clip followed by gigabytes of zeros is read no
// further than 1 MiB past its last frame; both end at once, the second one
// drained whole.
TEST(AudioPlayer, LongStretchesWithoutFramesAreGivenUp) {
  TempFolder folder;
  const std::string sparse = folder.write("sparse.mp3", "");
  std::filesystem::resize_file(sparse, 30ULL << 30);
  const std::string tail = folder.write("tail.mp3", fixtureBytes("cbr_44k_stereo_a.mp3"));
  std::filesystem::resize_file(tail, 4ULL << 30);
  CaptureFactory outputs;
  AudioPlayer player(outputs.factory());
  player.play(sparse);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_TRUE(outputs.log(0)->events().empty());
  player.play(tail);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(1)->written(), referenceDecode(fixture("cbr_44k_stereo_a.mp3")).samples);
  EXPECT_EQ(outputs.log(1)->count(Kind::kDrain), 1u);
}

// Whether a read is the clip's first one since the device was first
// written to: the clip has begun to sound, and its decoder reads on.
class FirstReadOnceSounding {
 public:
  FirstReadOnceSounding(const CaptureFactory& outputs, std::size_t index) : outputs_(outputs), index_(index) {}
  bool now() {
    if (done_ || outputs_.made() <= index_ || outputs_.log(index_)->count(Kind::kWrite) == 0) return false;
    done_ = true;
    return true;
  }

 private:
  const CaptureFactory& outputs_;
  const std::size_t index_;
  bool done_ = false;
};

// A file system that hangs, like a dead network mount: the clip at
// hangingPath, the first output's, reads until it has begun to sound; its
// next read does not return until the test releases it. Other clips read as
// usual.
class HangingFileSystem {
 public:
  HangingFileSystem(Text hangingPath, const CaptureFactory& outputs)
      : hangingPath_(std::move(hangingPath)), outputs_(outputs) {}
  ClipOpener opener() {
    return [this](const Text& path, FileCallWatch& watch) -> std::unique_ptr<ClipSource> {
      auto file = clipFileOpener()(path, watch);
      if (!file || path != hangingPath_) return file;
      return std::make_unique<HangingClip>(*this, std::move(file), watch);
    };
  }
  bool waitUntilHanging() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [this] { return hanging_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  class HangingClip final : public ClipSource {
   public:
    HangingClip(HangingFileSystem& fs, std::unique_ptr<ClipSource> file, FileCallWatch& watch)
        : fs_(fs), file_(std::move(file)), watch_(watch), sounding_(fs.outputs_, 0) {}
    std::uint64_t size() const override { return file_->size(); }
    std::size_t readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
      if (sounding_.now()) {
        watch_.enteringFileCall();
        std::unique_lock lock(fs_.mutex_);
        fs_.hanging_ = true;
        fs_.changed_.notify_all();
        fs_.changed_.wait(lock, [this] { return fs_.released_; });
        lock.unlock();
        watch_.leftFileCall();
      }
      return file_->readAt(offset, into, count);
    }

   private:
    HangingFileSystem& fs_;
    std::unique_ptr<ClipSource> file_;
    FileCallWatch& watch_;
    FirstReadOnceSounding sounding_;
  };

  const Text hangingPath_;
  const CaptureFactory& outputs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool hanging_ = false;
  bool released_ = false;
};

// A click never waits for a worker stuck in the file system: the stuck
// player is silenced at once and handed off, the next clip sounds whole,
// and once the stuck read returns, the worker ends and is joined at a later
// play. Its output stays alive until then (the worker still closes it), and
// nothing more reaches it after the reset.
// Every decoder reads only through the clip: libsndfile's formats too.
class StuckWorker : public ::testing::TestWithParam<const char*> {};

TEST_P(StuckWorker, IsHandedOffNotWaitedFor) {
  CaptureFactory outputs;
  HangingFileSystem fs(fixture(GetParam()), outputs);
  AudioPlayer player(outputs.factory(), fs.opener());
  player.play(fixture(GetParam()));
  ASSERT_TRUE(fs.waitUntilHanging());

  const auto start = std::chrono::steady_clock::now();
  player.play(fixture("cbr_22k_mono.mp3"));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "play() waited for the stuck worker";
  EXPECT_EQ(player.playersLeftToJoin(), 1u);
  EXPECT_EQ(outputs.log(0)->events().back().kind, Kind::kReset);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(1)->written(), referenceDecode(fixture("cbr_22k_mono.mp3")).samples);

  fs.release();
  for (int i = 0; i < 1000 && player.playersLeftToJoin() > 0; ++i) {
    std::this_thread::sleep_for(10ms);
    player.play("");
  }
  EXPECT_EQ(player.playersLeftToJoin(), 0u);
  const auto stuck = outputs.log(0)->events();
  ASSERT_GE(stuck.size(), 2u);
  EXPECT_EQ(stuck.back().kind, Kind::kClose);
  EXPECT_EQ(stuck[stuck.size() - 2].kind, Kind::kReset);
}

INSTANTIATE_TEST_SUITE_P(Formats, StuckWorker, FormatFixtures(), 
                         fixtureTestName<::testing::TestParamInfo<const char*>>);

// Running out of memory (or anything else thrown) on a worker ends that clip
// in silence, with its device closed, and the program goes on: the next
// clip plays whole.
// libsndfile's formats too: what a read throws inside the library comes
// out on the worker's side of it.
class ThrowingClip final : public ClipSource {
 public:
  ThrowingClip(std::unique_ptr<ClipSource> file, FirstReadOnceSounding sounding)
      : file_(std::move(file)), sounding_(sounding) {}
  std::uint64_t size() const override { return file_->size(); }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override {
    if (sounding_.now()) throw std::bad_alloc();
    return file_->readAt(offset, into, count);
  }

 private:
  std::unique_ptr<ClipSource> file_;
  FirstReadOnceSounding sounding_;
};

class WorkerThrows : public ::testing::TestWithParam<const char*> {};

TEST_P(WorkerThrows, AndThatEndsOnlyItsClip) {
  const Text throwsInOpen = "throws in open";
  CaptureFactory outputs;
  const ClipOpener opener = [&](const Text& path, FileCallWatch& watch) -> std::unique_ptr<ClipSource> {
    if (path == throwsInOpen) throw std::bad_alloc();
    auto file = clipFileOpener()(path, watch);
    if (file && path == fixture(GetParam())) {
      return std::make_unique<ThrowingClip>(std::move(file), FirstReadOnceSounding(outputs, 1));
    }
    return file;
  };
  AudioPlayer player(outputs.factory(), opener);
  const Decoded next = referenceDecode(fixture("cbr_22k_mono.mp3"));

  player.play(throwsInOpen);
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_TRUE(outputs.log(0)->events().empty());

  player.play(fixture(GetParam()));  // throws in a read midway
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(kindsOf(*outputs.log(1)), (std::vector<Kind>{Kind::kOpen, Kind::kWrite, Kind::kClose}));

  player.play(fixture("cbr_22k_mono.mp3"));
  ASSERT_TRUE(waitUntilStopped(player));
  EXPECT_EQ(outputs.log(2)->written(), next.samples);
}

INSTANTIATE_TEST_SUITE_P(Formats, WorkerThrows, FormatFixtures(), 
                         fixtureTestName<::testing::TestParamInfo<const char*>>);

// The engine plays a list in order, each entry once per pass.
TEST(Player, PlaysEveryEntryOfTheListForEachPass) {
  CaptureFactory outputs;
  const Text list = fixture("cbr_22k_mono.mp3") + '\0' + fixture("no such clip.mp3") + '\0' +
                    fixture("cbr_44k_stereo_b.mp3") + '\0' + '\0';
  WorkerThreads threads(1);
  PlayerPtr player = CreatePlayer(list, 2, threads, outputs.factory());
  ASSERT_NE(player, nullptr);
  NewPlay(*player);
  ASSERT_TRUE(WaitUntilStopped(*player, 10s));
  RemovePlayer(std::move(player));

  std::vector<int> rates;
  for (const auto& event : outputs.log(0)->events()) {
    if (event.kind == Kind::kOpen) rates.push_back(event.rate);
  }
  EXPECT_EQ(rates, (std::vector<int>{22050, 44100, 22050, 44100}));
}

TEST(Player, EmptyListOrPathMakesNoPlayer) {
  CaptureFactory outputs;
  WorkerThreads threads(1);
  EXPECT_EQ(CreatePlayer(Text(2, '\0'), 1, threads, outputs.factory()), nullptr);
  EXPECT_EQ(CreatePlayer("unterminated", 1, threads, outputs.factory()), nullptr);
  EXPECT_EQ(CreatePlayerForFile(Text(), threads, outputs.factory()), nullptr);
}

}  // namespace
}  // namespace ravelko::testing
