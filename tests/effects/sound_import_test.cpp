// Taking a sound onto a cell, whole: a real WAV decoded, measured, copied
// and written into board.ini; a file that is no audio changes nothing. On
// Windows in a folder of a Chinese name, through the W functions.
#include "effects/sound_import.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/board/scratch_folder.h"
#include "tests/effects/sine_wav.h"

namespace ravelko {
namespace {

using testing::exists;
using testing::namesIn;
using testing::readBytes;
using testing::ScratchFolder;
using testing::sineWav;
using testing::writeBytes;

struct ImportFixture {
  ScratchFolder folder{"导入测试-"};
  const BoardFile board{folder / "设置/board.ini"};
  const SoundLibrary sounds{folder / "数据/声音"};
  std::atomic<bool> stop{false};
};

TEST(SoundImport, AWavBecomesTheCellsCopyWithAGain) {
  ImportFixture f;
  const std::string source = f.folder / "我的铃声.wav";
  writeBytes(source, sineWav(997, 2.0, 0.5));
  const SoundImportOutcome outcome = importSound(source, {2, 3}, f.board, f.sounds, f.stop);
  ASSERT_TRUE(outcome.ok()) << static_cast<int>(outcome.failedAt) << " clip "
                            << static_cast<int>(outcome.clipError) << " copy "
                            << static_cast<int>(outcome.copy.error) << " write "
                            << static_cast<int>(outcome.write);
  const BoardCustomisation cells = f.board.readAll();
  ASSERT_EQ(cells.count({2, 3}), 1u);
  const CellCustomisation& cell = cells.at({2, 3});
  ASSERT_TRUE(cell.sound && cell.gainDb);
  EXPECT_EQ(*cell.sound, outcome.copy.copyPath);
  EXPECT_NE(*cell.sound, source);
  EXPECT_DOUBLE_EQ(*cell.gainDb, outcome.gainDb);
  // A half-scale mono 997 Hz sine reads 6.02 dB under a full-scale one's
  // -3.01 LUFS, so it comes down to -16 LUFS by 6.97 dB.
  EXPECT_NEAR(outcome.gainDb, -6.97, 0.1);
  EXPECT_EQ(readBytes(*cell.sound), readBytes(source));
}

TEST(SoundImport, AFileThatIsNoAudioChangesNothing) {
  ImportFixture f;
  const std::string source = f.folder / "不是声音.wav";
  writeBytes(source, "these bytes are a note, not a sound");
  const SoundImportOutcome outcome = importSound(source, {1, 1}, f.board, f.sounds, f.stop);
  EXPECT_EQ(outcome.failedAt, SoundImportOutcome::Step::kDecode);
  EXPECT_FALSE(exists(f.board.iniPath()));
  EXPECT_TRUE(namesIn(f.sounds.folder()).empty());
}

}  // namespace
}  // namespace ravelko
