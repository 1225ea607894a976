/*
 * Checks the settings' [sound] section: parseSoundSettings against a table of ordinary, malformed
 * and binary inputs, withSoundSettings rewriting that section while leaving the rest of the text,
 * and loading and saving a real file under a fresh temporary folder. In the table, any value the
 * parser rejects leaves its field at kDefaults, and junk lines are skipped without stopping the
 * parse.
 */
#include "sound/sound_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "sound/settings_saver.h"
#include "platform/file_io.h"

namespace ravelko {
namespace {

struct ParseCase {
  const char* what;
  std::string text;
  SoundSettings expected;
};

// The defaults as the cases show them: chat off, empty output and mic, volume 100.
const SoundSettings kDefaults{};

// Fields in aggregate order: chat, output, mic, volume.
SoundSettings with(bool chat, std::string output, std::string mic, int volume) {
  return {chat, std::move(output), std::move(mic), volume};
}

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, Reads) { EXPECT_EQ(parseSoundSettings(GetParam().text), GetParam().expected); }

// Cases include a BOM, CRLF, padded and upper-case names, volumes out of 0..100 or not numbers,
// control bytes (the literal is split after \x01 so the escape cannot swallow the b), and a
// 16-byte string whose explicit length keeps its NULs.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseTest,
    testing::Values(
        ParseCase{"empty", "", kDefaults},
        ParseCase{"all_set", "[sound]\nchat=true\noutput=alsa_output.usb\nmic=alsa_input.usb\nvolume=35\n",
                  with(true, "alsa_output.usb", "alsa_input.usb", 35)},
        ParseCase{"crlf_bom_blanks_and_case",
                  "\xEF\xBB\xBF[ Sound ]\r\n  CHAT = TRUE \r\nVolume= 0\r\n", with(true, "", "", 0)},
        ParseCase{"other_section_ignored", "[other]\nchat=true\nvolume=5\n", kDefaults},
        ParseCase{"no_section_ignored", "chat=true\n", kDefaults},
        ParseCase{"malformed_values_default",
                  "[sound]\nchat=yes\nvolume=101\noutput=a\x01" "b\nmic=\x7F\n", kDefaults},
        ParseCase{"volume_not_a_number", "[sound]\nvolume=5O\n", kDefaults},
        ParseCase{"volume_negative", "[sound]\nvolume=-1\n", kDefaults},
        ParseCase{"volume_huge", "[sound]\nvolume=99999999999999999999\n", kDefaults},
        ParseCase{"comments_and_junk", "[sound]\n;chat=true\n#volume=3\ngarbage\n=x\nvolume=7\n",
                  with(false, "", "", 7)},
        ParseCase{"last_value_wins", "[sound]\nvolume=1\nvolume=2\n", with(false, "", "", 2)},
        ParseCase{"utf8_name_kept", "[sound]\noutput=耳机\n", with(false, "耳机", "", 100)},
        ParseCase{"binary_garbage", std::string("\0\xFF[sound\n]]=\n\0=\0", 16), kDefaults}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.what); });

// The old volume=3 is replaced, the keys are written in a fixed order, and the comment and the
// other sections stay where they were.
TEST(SoundSettingsText, WritingKeepsOtherSectionsAndReadsBack) {
  SoundSettings settings = with(true, "sink.a", "source-b", 40);
  std::string text = withSoundSettings("; mine\n[other]\nx=1\n[sound]\nvolume=3\n[more]\ny=2\n",
                                       settings);
  EXPECT_EQ(text,
            "; mine\n[other]\nx=1\n[sound]\nchat=true\noutput=sink.a\nmic=source-b\nvolume=40\n"
            "[more]\ny=2\n");
  EXPECT_EQ(parseSoundSettings(text), settings);
  EXPECT_EQ(parseSoundSettings(withSoundSettings("", settings)), settings);
}

class SoundSettingsFile : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/ravelko-settings.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    // The subfolder does not exist yet, so saving has to create it.
    path_ = folder_ + "/ravelko/settings.ini";
  }
  // Removes the file, then the subfolder, then the folder, since rmdir only removes empty folders.
  void TearDown() override {
    unlink(path_.c_str());
    rmdir((folder_ + "/ravelko").c_str());
    rmdir(folder_.c_str());
  }
  std::string folder_;
  std::string path_;
};

TEST_F(SoundSettingsFile, MissingFileGivesDefaultsAndSaveMakesTheFolder) {
  EXPECT_EQ(loadSoundSettings(path_), kDefaults);
  SoundSettings settings = with(true, "", "mic", 55);
  ASSERT_TRUE(saveSoundSettings(path_, settings));
  EXPECT_EQ(loadSoundSettings(path_), settings);
}

// Without a home folder the path is empty: the defaults, and nothing written
// anywhere (an empty path once meant "/settings.ini").
TEST(SoundSettingsWithoutAHome, DefaultsAndNothingIsWritten) {
  EXPECT_EQ(loadSoundSettings(""), kDefaults);
  // An empty path, as when there is no home folder, makes saving report failure.
  EXPECT_FALSE(saveSoundSettings("", with(true, "", "", 50)));
}

TEST_F(SoundSettingsFile, SaverEndsWithTheLatestSettings) {
  {
    SettingsSaver saver(path_);
    // Saves 101 settings in quick succession; the last is volume 100, which is even, so chat is
    // true.
    for (int volume = 0; volume <= 100; ++volume) saver.save(with(volume % 2 == 0, "", "", volume));
  }
  // The saver was destroyed at the end of the block, so by now the file must hold the last save.
  EXPECT_EQ(loadSoundSettings(path_), with(true, "", "", 100));
}

}  // namespace
}  // namespace ravelko
