/*
 * Tests findMpegStream and recogniseMpegStream. Fixtures must report their expected layer, rate
 * and channels, and files of other kinds must give no stream. Tags built at run time in front of
 * and behind clip A must be excluded exactly by their begin and end offsets. The header search is
 * held to its bounds: 32 rejected candidates, 1 MiB of junk past the tags, more than two frames
 * needed, and a stop flag. Frames must agree in format, with stereo and joint stereo counted as
 * one format and mono as another.
 */
#include "audio/decode/mpeg_stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/audio/clip_variants.h"
#include "tests/audio/reference_decode.h"

namespace ravelko::testing {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // A file that fails to open gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::optional<MpegStream> find(const std::vector<std::uint8_t>& bytes) {
  return findMpegStream(bytes.data(), bytes.size());
}

struct FixtureCase {
  const char* file;
  int layer;
  int rate;
  int channels;
};

void PrintTo(const FixtureCase& c, std::ostream* out) {
  *out << c.file << " (layer " << c.layer << ", " << c.rate << " Hz, " << c.channels << " ch)";
}

class RecognisesFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(RecognisesFixture, FormatOfTheStream) {
  const auto& c = GetParam();
  const auto stream = find(bytesOf(fixture(c.file)));
  // ASSERT ends the test before the empty optional could be dereferenced.
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->layer, c.layer);
  EXPECT_EQ(stream->rate, c.rate);
  EXPECT_EQ(stream->channels, c.channels);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RecognisesFixture,
                         ::testing::Values(FixtureCase{"cbr_44k_stereo_a.mp3", 3, 44100, 2},
                                           FixtureCase{"cbr_22k_mono.mp3", 3, 22050, 1},
                                           FixtureCase{"cbr_48k_stereo.mp3", 3, 48000, 2},
                                           FixtureCase{"vbr_xing_44k_stereo.mp3", 3, 44100, 2},
                                           FixtureCase{"layer2_44k_stereo.mp2", 2, 44100, 2}));

TEST(FindMpegStream, NoStreamInFilesOfOtherKinds) {
  for (const char* file : {"pcm.wav", "text.txt", "empty.mp3"}) {
    EXPECT_FALSE(find(bytesOf(fixture(file)))) << file;
  }
}

// The decoy fixture is an ID3v2.3 tag (holding frames of another clip) put
// in front of clip A's file: the stream starts exactly where A's bytes do.
TEST(FindMpegStream, Id3v23TagIsSkippedWhole) {
  const auto tagged = bytesOf(fixture("id3v23_decoy_44k_stereo.mp3"));
  const auto plain = bytesOf(fixture("cbr_44k_stereo_a.mp3"));
  const auto stream = find(tagged);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->begin, tagged.size() - plain.size());
  // The stream runs to the file's end because nothing follows clip A.
  EXPECT_EQ(stream->end, tagged.size());
}

TEST(FindMpegStream, Id3v1BlockIsCutOff) {
  const auto bytes = bytesOf(fixture("id3v1_44k_stereo.mp3"));
  const auto stream = find(bytes);
  ASSERT_TRUE(stream);
  // The ID3v1 block is the file's last 128 bytes, and the stream ends where it begins.
  EXPECT_EQ(stream->end, bytes.size() - 128);
  EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(stream->end),
                        bytes.begin() + static_cast<long>(stream->end) + 3),
            "TAG");
}

// A frame header whose followers are not where its length says: one
// rejected candidate of the acceptance rule.
std::vector<std::uint8_t> strayHeader() {
  std::vector<std::uint8_t> bytes = {0xFF, 0xFB, 0x90, 0x64};
  // Each stray is 64 bytes, so the clip starts at 64 times the count of strays. For example, 31
  // strays give begin 1984.
  bytes.resize(64, 0);
  return bytes;
}

struct PrefixCase {
  const char* name;
  int strayHeaders;
  std::size_t junkBytes;
  bool found;
};

void PrintTo(const PrefixCase& c, std::ostream* out) { *out << c.name; }

class LeadingBytes : public ::testing::TestWithParam<PrefixCase> {};

// Leading bytes are passed over by the header search, but the search gives
// up after 32 rejected candidates.
TEST_P(LeadingBytes, SearchGivesUpAfter32RejectedCandidates) {
  const auto& c = GetParam();
  const auto clip = bytesOf(fixture("cbr_44k_stereo_a.mp3"));
  // The junk is spaces (0x20), which hold no 0xFF byte, so it raises no candidates to reject. 5000
  // bytes is also well under the 1 MiB bound.
  std::vector<std::uint8_t> bytes(c.junkBytes, 0x20);
  for (int i = 0; i < c.strayHeaders; ++i) {
    const auto stray = strayHeader();
    bytes.insert(bytes.end(), stray.begin(), stray.end());
  }
  // The prefix length is taken before the clip is appended, and it is where the stream must begin.
  const std::size_t prefix = bytes.size();
  bytes.insert(bytes.end(), clip.begin(), clip.end());
  const auto stream = find(bytes);
  // Comparing has_value first means begin is checked only in the cases that expect a stream.
  ASSERT_EQ(stream.has_value(), c.found);
  if (c.found) {
    EXPECT_EQ(stream->begin, prefix);
  }
}

INSTANTIATE_TEST_SUITE_P(Prefixes, LeadingBytes,
                         ::testing::Values(PrefixCase{"Junk", 0, 5000, true},
                                           PrefixCase{"OneStray", 1, 0, true},
                                           PrefixCase{"ThirtyOneStray", 31, 0, true},
                                           PrefixCase{"ThirtyTwoStray", 32, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The byte builders make std::string, while find takes a vector of bytes.
std::vector<std::uint8_t> asBytes(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

class TagsAroundTheStream : public ::testing::TestWithParam<TaggedCase> {};

// The stream is exactly clip A's bytes, whatever tags surround it.
TEST_P(TagsAroundTheStream, AreSkippedByTheirSizes) {
  const TaggedCase& c = GetParam();
  const Bytes clip = fixtureBytes("cbr_44k_stereo_a.mp3");
  const auto stream = find(asBytes(c.front + clip + c.back));
  ASSERT_TRUE(stream);
  // begin equals the front tags' total size, and end stops before the back tags.
  EXPECT_EQ(stream->begin, c.front.size());
  EXPECT_EQ(stream->end, c.front.size() + clip.size());
  EXPECT_EQ(stream->rate, 44100);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, TagsAroundTheStream,
    ::testing::Values(TaggedCase{"Id3v22Cover", id3v2Tag(2, true, false), ""},
                      TaggedCase{"Id3v23Cover", id3v2Tag(3, true, false), ""},
                      TaggedCase{"Id3v24", id3v2Tag(4, false, false), ""},
                      TaggedCase{"Id3v24CoverFooter", id3v2Tag(4, true, true), ""},
                      TaggedCase{"TwoTags", id3v2Tag(2, false, false) + id3v2Tag(4, false, true), ""},
                      TaggedCase{"ApeWithHeader", "", apeTag(true)},
                      TaggedCase{"ApeWithoutHeader", "", apeTag(false)},
                      TaggedCase{"ApeThenId3v1", "", apeTag(true) + id3v1Tag()},
                      TaggedCase{"Id3v1", "", id3v1Tag()},
                      TaggedCase{"EveryTag", id3v2Tag(3, true, false), apeTag(false) + id3v1Tag()}),
    [](const auto& info) { return std::string(info.param.name); });

// An APE footer that claims more bytes than lie before it is no tag.
TEST(FindMpegStream, ApeFooterClaimingTooMuchIsLeftAlone) {
  const Bytes clip = fixtureBytes("cbr_44k_stereo_a.mp3");
  // The last 32 bytes of a header-less APE tag are its footer.
  Bytes footer = apeTag(false).substr(apeTag(false).size() - 32);
  // Bytes 12 to 15 of the block hold the little-endian size. Setting the low three to 0x7F makes
  // the claimed size at least 0x7F7F7F, about 8.3 million bytes.
  footer[12] = footer[13] = footer[14] = '\x7F';
  const auto stream = find(asBytes(clip + footer));
  ASSERT_TRUE(stream);
  // The bogus footer is kept inside the stream rather than cut off.
  EXPECT_EQ(stream->end, clip.size() + footer.size());
}

TEST(FindMpegStream, StereoAndJointStereoFramesAgreeFromTheFirstFrame) {
  const auto stream = find(asBytes(alternatingStereoModes(fixtureBytes("cbr_44k_stereo_a.mp3"))));
  ASSERT_TRUE(stream);
  // Begin 0 means the first frame is accepted even though the next frame's mode differs.
  EXPECT_EQ(stream->begin, 0u);
  EXPECT_EQ(stream->channels, 2);
}

// A mono frame between stereo ones breaks the chain: mono versus two
// channels is part of the format.
TEST(FindMpegStream, MonoAndStereoFramesDoNotAgree) {
  auto frames = framesOf(fixtureBytes("cbr_44k_stereo_a.mp3"));
  // Setting both channel-mode bits gives the mono value, in frame 1 only.
  frames[1][3] = static_cast<char>(frames[1][3] | 0xC0);
  Bytes bytes;
  for (const Bytes& frame : frames) bytes += frame;
  const auto stream = find(asBytes(bytes));
  ASSERT_TRUE(stream);
  // Frames 0 and 1 are both passed over, and the stream starts at frame 2.
  EXPECT_EQ(stream->begin, frames[0].size() + frames[1].size());
}

// Junk costs a bounded search: 1 MiB past the tags without a frame is given
// up, however long the rest.
TEST(FindMpegStream, SearchGivesUpOneMebibytePastTheTags) {
  const Bytes clip = fixtureBytes("cbr_44k_stereo_a.mp3");
  const Bytes tag = id3v2Tag(4, false, false);
  // 1048575 zeros after the tag stay under the bound, while 1048577 go past it. The bound is
  // measured from the tag's end.
  EXPECT_TRUE(find(asBytes(tag + Bytes((1 << 20) - 1, '\0') + clip)));
  EXPECT_FALSE(find(asBytes(tag + Bytes((1 << 20) + 1, '\0') + clip)));
}

TEST(RecogniseMpegStream, StopsWhenTold) {
  // 512 KiB of zeros come ahead of the clip, so a search that ignored the flag would still have
  // work to do.
  const Bytes bytes = Bytes(512 * 1024, '\0') + fixtureBytes("cbr_44k_stereo_a.mp3");
  MemoryClip clip(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  // The flag is already set when the call starts.
  const std::atomic<bool> stop{true};
  EXPECT_FALSE(recogniseMpegStream(clip, stop));
}

TEST(FindMpegStream, TwoFramesAreNotEnough) {
  auto bytes = bytesOf(fixture("cbr_44k_stereo_a.mp3"));
  const auto first = find(bytes);
  ASSERT_TRUE(first);
  // 128 kbit/s at 44.1 kHz: frames of 417 or 418 bytes; keep two and a bit.
  bytes.resize(first->begin + 417 + 418 + 2);
  EXPECT_FALSE(find(bytes));
}

}  // namespace
}  // namespace ravelko::testing
