/*
 * Tests sniffClipFormat on fixture files and on built byte strings. Each fixture must sniff to its
 * listed format, including WAV variants and FLAC behind an ID3v2 tag. The begin offset for tagged
 * FLAC must land just past the tag. RIFF, FLAC and Ogg look-alikes that are not the real thing
 * must come out as kOther. MPEG files are expected as kOther too, leaving them to the MPEG
 * recogniser.
 */
#include "audio/decode/clip_format.h"

#include <gtest/gtest.h>

#include "tests/audio/clip_variants.h"
#include "tests/audio/player_waits.h"
#include "tests/audio/reference_decode.h"

namespace ravelko::testing {
namespace {

struct FormatCase {
  const char* file;
  ClipFormat format;
};

// Lets gtest name a failing case by its file rather than dumping the struct's bytes.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.file; }

class SniffsFixture : public ::testing::TestWithParam<FormatCase> {};

TEST_P(SniffsFixture, ByItsFirstBytes) {
  const Bytes bytes = fixtureBytes(GetParam().file);
  // The clip points into bytes, which must stay alive while the clip is used.
  MemoryClip clip(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  EXPECT_EQ(sniffClipFormat(clip).format, GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, SniffsFixture,
    ::testing::Values(FormatCase{"pcm.wav", ClipFormat::kWave},
                      FormatCase{"wav_u8_mono.wav", ClipFormat::kWave},
                      FormatCase{"wav_f32_stereo.wav", ClipFormat::kWave},
                      FormatCase{"wav_s24_stereo.wav", ClipFormat::kWave},  // extensible
                      FormatCase{"rf64_s16_stereo.wav", ClipFormat::kWave},
                      FormatCase{"flac_44k_stereo.flac", ClipFormat::kFlac},
                      FormatCase{"id3v23_flac_44k_stereo.flac", ClipFormat::kFlac},
                      FormatCase{"vorbis_44k_stereo.ogg", ClipFormat::kOggVorbis},
                      FormatCase{"opus_48k_stereo.opus", ClipFormat::kOggOpus},
                      FormatCase{"cbr_44k_stereo_a.mp3", ClipFormat::kOther},
                      FormatCase{"id3v23_44k_stereo.mp3", ClipFormat::kOther},
                      FormatCase{"text.txt", ClipFormat::kOther},
                      FormatCase{"empty.mp3", ClipFormat::kOther}),
    fixtureTestName<::testing::TestParamInfo<FormatCase>>);

// The behind-the-tags offset is where the format's own bytes start.
TEST(SniffClipFormat, FlacBehindAnId3v2TagStartsAfterTheTag) {
  const Bytes tagged = fixtureBytes("id3v23_flac_44k_stereo.flac");
  const Bytes plain = fixtureBytes("flac_44k_stereo.flac");
  MemoryClip clip(reinterpret_cast<const std::uint8_t*>(tagged.data()), tagged.size());
  // The tagged fixture is the plain file with a tag in front, so the size difference is the tag's
  // length.
  EXPECT_EQ(sniffClipFormat(clip).begin, tagged.size() - plain.size());
}

// Near misses stay with the MPEG recogniser: a RIFF of another kind, an Ogg
// stream of another codec, and headers cut short.
TEST(SniffClipFormat, NearMissesAreOther) {
  const Bytes ogg = fixtureBytes("vorbis_44k_stereo.ogg");
  Bytes oggFlac = ogg;
  // Overwrites 7 bytes at offset 28 of the Ogg file with a FLAC-style start, so the stream is
  // still Ogg but no longer Vorbis. The literal is split so that F is not read as part of the \x7f
  // escape.
  oggFlac.replace(28, 7, "\x7f" "FLAC\x01\x00", 7);
  // The inputs are: a RIFF whose form type is AVI, a RIFF cut to 11 bytes so its form type is
  // incomplete, three bytes of the FLAC marker, the Ogg file cut to 30 bytes, and the edited Ogg
  // stream.
  for (const Bytes& bytes : {Bytes("RIFF\x24\x00\x00\x00" "AVI LIST", 16), Bytes("RIFF\x24\x00\x00\x00WAV", 11),
                             Bytes("fLa"), ogg.substr(0, 30), oggFlac}) {
    // The trace shows the start of the input that failed.
    SCOPED_TRACE(bytes.substr(0, 12));
    MemoryClip clip(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(sniffClipFormat(clip).format, ClipFormat::kOther);
  }
}

}  // namespace
}  // namespace ravelko::testing
