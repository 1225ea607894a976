// The folder of the host's copies, on every platform: a copy per content,
// refusals that name their cause, and a clean-up that removes only unused
// copies the library made. The cases that need POSIX permissions, FIFOs or a
// child process are in sound_library_posix_test.cpp; Windows' own paths and
// devices in sound_library_win32_test.cpp.
#include "board/sound_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/board/scratch_folder.h"

namespace ravelko {
namespace {

namespace fs = std::filesystem;
using testing::exists;
using testing::namesIn;
using testing::pathFromUtf8;
using testing::readBytes;
using testing::ScratchFolder;
using testing::utf8Of;
using testing::writeBytes;

// Parses the UTF-8 path with std::filesystem and returns its last part as UTF-8, so expected names
// can be compared with what namesIn reports for the sounds folder.
std::string fileNameOf(const std::string& path) { return utf8Of(pathFromUtf8(path).filename()); }

TEST(SoundLibrary, ACopyHoldsTheSourcesBytesAndOutlivesIt) {
  ScratchFolder folder;
  const std::string source = folder / "My Jingle.WAV";
  // The length 12 keeps the four zero bytes; built from the bare literal, the string would stop at
  // the first zero and hold only "RIFF".
  const std::string bytes = std::string("RIFF\0\0\0\0WAVE", 12) + std::string(100000, '\x7F');
  writeBytes(source, bytes);
  // The folder is three levels below the scratch folder and not made yet; the import must make it
  // before the copy can be read back.
  const SoundLibrary library(folder / "data/ravelko/sounds");
  const ImportResult result = library.importCopy(source);
  ASSERT_TRUE(result.ok()) << static_cast<int>(result.error) << " error " << result.errorNumber;
  EXPECT_EQ(pathFromUtf8(result.copyPath).parent_path(),
            pathFromUtf8(folder / "data/ravelko/sounds"));
  // The source ends in ".WAV" but the copy's extension is expected in lower case.
  EXPECT_EQ(pathFromUtf8(result.copyPath).extension(), ".wav");
  // With the source gone, the bytes read next can only come from the copy.
  fs::remove(pathFromUtf8(source));
  EXPECT_EQ(readBytes(result.copyPath), bytes);
  // Exactly one name in the folder: a good import leaves no temporary file behind.
  EXPECT_EQ(namesIn(library.folder()).size(), 1u);
}

TEST(SoundLibrary, TheSameContentImportedTwiceIsOneCopy) {
  ScratchFolder folder;
  writeBytes(folder / "a.mp3", "same bytes");
  writeBytes(folder / "b.mp3", "same bytes");
  writeBytes(folder / "c.mp3", "other bytes");
  const SoundLibrary library(folder / "sounds");
  const ImportResult a = library.importCopy(folder / "a.mp3");
  const ImportResult b = library.importCopy(folder / "b.mp3");
  const ImportResult c = library.importCopy(folder / "c.mp3");
  ASSERT_TRUE(a.ok() && b.ok() && c.ok());
  EXPECT_EQ(a.copyPath, b.copyPath);
  EXPECT_NE(a.copyPath, c.copyPath);
  // Importing a path that is already a copy gives back that same path rather than a second file.
  EXPECT_EQ(library.importCopy(a.copyPath).copyPath, a.copyPath);  // a copy picked again
  // a and b share one copy and c has its own, so the folder holds two files.
  EXPECT_EQ(namesIn(library.folder()).size(), 2u);
}

TEST(SoundLibrary, AFolderOrAMissingSourceIsRefusedAndNothingIsMade) {
  ScratchFolder folder;
  fs::create_directory(pathFromUtf8(folder / "dir.wav"));
  const SoundLibrary library(folder / "sounds");
  EXPECT_EQ(library.importCopy(folder / "dir.wav").error, ImportError::notAFile);
  const ImportResult missing = library.importCopy(folder / "missing.wav");
  EXPECT_EQ(missing.error, ImportError::unreadable);
  EXPECT_NE(missing.errorNumber, 0);
  // The error number is also expected to have a non-empty text for display.
  EXPECT_FALSE(importErrorText(missing.errorNumber).empty());
  EXPECT_TRUE(namesIn(library.folder()).empty());
}

TEST(SoundLibrary, ASourceOverTheLimitIsRefused) {
  ScratchFolder folder;
  writeBytes(folder / "big.wav", std::string(1001, 'x'));
  // A limit of 1000 bytes against a 1001-byte source tests the case just one byte over.
  const SoundLibrary library(folder / "sounds", 1000);
  EXPECT_EQ(library.importCopy(folder / "big.wav").error, ImportError::tooLarge);
  EXPECT_TRUE(namesIn(library.folder()).empty());
}

TEST(SoundLibrary, NoFolderAtAllRefusesEveryImport) {
  ScratchFolder folder;
  writeBytes(folder / "a.wav", "bytes");
  // An empty folder name leaves nowhere to write, so the import is refused as a read-only folder.
  EXPECT_EQ(SoundLibrary("").importCopy(folder / "a.wav").error, ImportError::readOnlyFolder);
}

TEST(SoundLibrary, RemoveUnusedRemovesOnlyUnusedCopiesItMade) {
  ScratchFolder folder;
  const SoundLibrary library(folder / "sounds");
  writeBytes(folder / "a.wav", "a");
  writeBytes(folder / "b.flac", "b");
  writeBytes(folder / "c.ogg", "c");
  const std::string a = library.importCopy(folder / "a.wav").copyPath;
  const std::string b = library.importCopy(folder / "b.flac").copyPath;
  const std::string c = library.importCopy(folder / "c.ogg").copyPath;
  // The host's own files in the folder, and a killed import's leftover.
  writeBytes(folder / "sounds/notes.txt", "mine");
  // Upper-case hex is not a name the library makes, so this file must survive the clean-up.
  writeBytes(folder / "sounds/0123456789ABCDEF.wav", "not a name the library makes");
  // This leftover is absent from kept: the clean-up is expected to remove it along with a.
  writeBytes(folder / "sounds/.import-AbC123", "half");
  // A folder with a copy-like name but no extension is expected to be left alone.
  fs::create_directory(pathFromUtf8(folder / "sounds/0123456789abcdef"));
  std::set<std::string> kept = {fileNameOf(b), fileNameOf(c), "notes.txt", "0123456789ABCDEF.wav",
                                "0123456789abcdef"};
  // A link, where the system lets this user make one.
  std::error_code linkError;
  fs::create_symlink(pathFromUtf8(folder / "a.wav"),
                     pathFromUtf8(folder / "sounds/fedcba9876543210.wav"), linkError);
  if (!linkError) kept.insert("fedcba9876543210.wav");

  // Just made: spared, whatever board.ini says yet.
  EXPECT_EQ(library.removeUnused({}), 0);
  // b named through another spelling of its path is still b.
  const std::string bElsewhere = folder / "sounds/../sounds/" + fileNameOf(b);
  // With a minimum age of zero even just-made copies may go; the count of 2 is copy a plus the
  // ".import-AbC123" leftover.
  EXPECT_EQ(library.removeUnused({bElsewhere, c}, std::chrono::seconds(0)), 2);
  EXPECT_FALSE(exists(a));
  EXPECT_TRUE(exists(b));
  EXPECT_TRUE(exists(c));
  EXPECT_EQ(namesIn(library.folder()), kept);
  EXPECT_TRUE(exists(folder / "a.wav"));  // the link's target is no copy
}

TEST(SoundLibrary, AnImportWhoseBoardWriteFailedIsDiscardedAtOnce) {
  ScratchFolder folder;
  const SoundLibrary library(folder / "sounds");
  writeBytes(folder / "a.wav", "a");
  writeBytes(folder / "b.wav", "b");
  const std::string a = library.importCopy(folder / "a.wav").copyPath;
  const std::string b = library.importCopy(folder / "b.wav").copyPath;
  // discardCopy refuses a path still in use, then one outside the folder, and only then deletes.
  EXPECT_FALSE(library.discardCopy(a, {a}));                // a cell uses it after all
  EXPECT_FALSE(library.discardCopy(folder / "a.wav", {}));  // not the library's
  EXPECT_TRUE(library.discardCopy(a, {}));
  EXPECT_FALSE(exists(a));
  EXPECT_TRUE(exists(b));
  EXPECT_TRUE(exists(folder / "a.wav"));
}

TEST(SoundLibrary, ACellsSoundIsPresentOnlyAsAFile) {
  ScratchFolder folder;
  writeBytes(folder / "a.wav", "a");
  EXPECT_TRUE(soundIsPresent(folder / "a.wav"));
  EXPECT_FALSE(soundIsPresent(folder / "gone.wav"));
  // Joining "" names the scratch folder itself, a directory, which is not a present sound.
  EXPECT_FALSE(soundIsPresent(folder / ""));
  const BoardCustomisation board = {
      {{1, 1}, {.sound = "/x.wav"}}, {{2, 2}, {.caption = "c"}}, {{3, 3}, {.sound = "/y.wav"}}};
  // Only cells with a sound are listed, in the board's order; the caption-only cell at {2, 2} is
  // skipped.
  EXPECT_EQ(soundsInUse(board), (std::vector<std::string>{"/x.wav", "/y.wav"}));
}

}  // namespace
}  // namespace ravelko
