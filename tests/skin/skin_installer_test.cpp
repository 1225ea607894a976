/*
 * Checks SkinInstaller from outside. Each test builds one through installerIn, which gives it a
 * fixed run folder and collects every fatal message it reports. The test then calls deployLibrary
 * or installAndApply and inspects the folder, the bytes written, and the record that
 * recordOfLoaded reads back from the loaded library. Parameterised suites cover entries that
 * deployment must keep, skin numbers that are or are not passed on, and run folders whose library
 * cannot be loaded.
 */
#include "skin/skin_installer.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/file_io.h"
#include "skin/skin_catalogue.h"
#include "tests/skin/library_entry.h"
#include "tests/skin/loaded_library.h"
#include "tests/skin/skin_test_folder.h"

namespace ravelko {
namespace {

using testing_support::EntryState;
using testing_support::ExistingEntry;
using testing_support::isMapped;
using testing_support::recordOfLoaded;
using testing_support::ScratchFolder;
using testing_support::setOldTime;
using testing_support::stateOf;

// This is the exact text the fatal callback must receive when the export cannot be reached;
// IsTheFormatFilledInAsGbk ties it to the installer's own missingExportMessage.
const Text kMissingExport =
    textFromUtf8("无法找到指定DLL库文件“SkinH_EL.dll”中的输出命令“SkinH_AttachRes”");

class SkinInstallerTest : public testing::Test {
 protected:
  // Undoes the loads made by installAndApply after each test, so the next test's isMapped and
  // recordOfLoaded checks see only its own loads.
  void TearDown() override { releaseExternalLibraries(); }

  // The folder is captured by value, but the fatal callback captures this, so the returned
  // installer must not outlive the fixture.
  SkinInstaller installerIn(const std::string& folder) {
    return SkinInstaller([folder] { return textFromUtf8(folder); },
                         [this](const Text& message) { fatalMessages_.push_back(message); });
  }

  // The carried library bytes as a ByteSet, in the form readWholeFile returns, so the two compare
  // directly.
  ByteSet image() const {
    std::span<const std::uint8_t> bytes = skinLibraryImage();
    return ByteSet(bytes.begin(), bytes.end());
  }

  std::vector<Text> fatalMessages_;
  // The run folder. A member, so that it goes after TearDown has released
  // the libraries loaded from it: Windows keeps a loaded library's file.
  const ScratchFolder folder_;
};

TEST_F(SkinInstallerTest, FirstDeployWritesTheCarriedImageByteForByte) {
  installerIn(folder_.path()).deployLibrary();
  ByteSet written = readWholeFile(folder_.library());
  // Asserting non-empty first keeps the magic comparison below from reading past the end of an
  // empty buffer.
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written, image());
  // It is the library itself, ready to load.
  const std::string_view magic = testing_support::loadableLibraryMagic();
  EXPECT_EQ(std::string(written.begin(), written.begin() + magic.size()), magic);
}

TEST_F(SkinInstallerTest, DeployIntoAFolderThatCannotBeWrittenIsSilent) {
  // Neither level exists, so the write must fail. The test then requires that no folder was
  // created on the way and that no fatal message was raised.
  std::string missing = folder_.path() + "/no/such/folder";
  installerIn(missing).deployLibrary();
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_TRUE(fatalMessages_.empty());
}

class SkinInstallerKeeps : public SkinInstallerTest,
                           public testing::WithParamInterface<ExistingEntry> {};

// Whatever the parameter puts under the library's name must survive exactly. setOldTime pushes the
// modification time back, so a rewrite with identical bytes still shows up as a changed
// modifiedNs.
TEST_P(SkinInstallerKeeps, AnEntryOfTheLibrarysName) {
  GetParam().make(folder_.library());
  setOldTime(folder_.library());
  EntryState before = stateOf(folder_.library());
  ASSERT_TRUE(before.exists);

  installerIn(folder_.path()).deployLibrary();

  EntryState after = stateOf(folder_.library());
  EXPECT_EQ(after.kind, before.kind);
  EXPECT_EQ(after.size, before.size);
  EXPECT_EQ(after.content, before.content);
  EXPECT_EQ(after.modifiedNs, before.modifiedNs);
}

// Each name becomes a test name in INSTANTIATE_TEST_SUITE_P, so names must stay unique and consist
// of letters, digits and underscores only.
std::vector<ExistingEntry> existingEntries() {
  std::vector<ExistingEntry> entries = {
      {"ZeroLengthFile", [](const std::string& p) { createFileWith(p, {}); }},
      {"ForeignFile",
       [](const std::string& p) {
         // This content differs from the carried image, so keeping it shows that a foreign file is
         // not replaced with the image.
         createFileWith(p, {'M', 'Z', 0x90, 0, 1, 2});
       }},
      {"EarlierDeploy",
       [](const std::string& p) {
         std::span<const std::uint8_t> image = skinLibraryImage();
         createFileWith(p, ByteSet(image.begin(), image.end()));
       }},
      {"ReadOnlyFile",
       [](const std::string& p) {
         createFileWith(p, {1, 2, 3});
         testing_support::makeReadOnly(p);
       }},
      {"Folder",
       [](const std::string& p) {
         std::filesystem::create_directory(p);
         createFileWith(p + "/inside", {'x'});
       }},
  };
  // Adds cases that exist only on the running system.
  for (const ExistingEntry& entry : testing_support::entriesOnlyThisSystemHas()) {
    entries.push_back(entry);
  }
  return entries;
}

INSTANTIATE_TEST_SUITE_P(Entries, SkinInstallerKeeps, testing::ValuesIn(existingEntries()),
                         [](const testing::TestParamInfo<ExistingEntry>& info) {
                           return std::string(info.param.name);
                         });

// Two separate installers are used, so the second leaves the file alone based on what is on disk,
// not on state held by one installer.
TEST_F(SkinInstallerTest, SecondDeployLeavesTheFirstOnesFileUntouched) {
  SkinInstaller installer = installerIn(folder_.path());
  installer.deployLibrary();
  setOldTime(folder_.library());
  EntryState first = stateOf(folder_.library());
  installerIn(folder_.path()).deployLibrary();
  EntryState second = stateOf(folder_.library());
  EXPECT_EQ(second.content, image());
  EXPECT_EQ(second.modifiedNs, first.modifiedNs);
}

// A skin number, and whether its catalogue bytes should reach the library; otherwise the call must
// carry null data and size zero.
struct SkinNumberCase {
  int number;
  bool passesSkin;
};

class SkinInstallerPasses : public SkinInstallerTest,
                            public testing::WithParamInterface<SkinNumberCase> {};

// The attach recorder is copied in first, so the installer loads it instead of writing the image,
// and the record shows the arguments. Every number must produce exactly one call and no fatal
// message.
TEST_P(SkinInstallerPasses, TheSkinOfItsNumberOrNothing) {
  std::filesystem::copy_file(ATTACH_RECORDER, folder_.library());
  installerIn(folder_.path()).installAndApply(GetParam().number);

  EXPECT_TRUE(fatalMessages_.empty());
  const AttachRecord* record = recordOfLoaded(folder_.library());
  ASSERT_NE(record, nullptr) << "the library was not loaded, or not kept loaded";
  EXPECT_EQ(record->calls, 1);
  std::span<const std::uint8_t> skin = skinCatalogue(GetParam().number);
  if (GetParam().passesSkin) {
    ASSERT_NE(record->data, nullptr);
    EXPECT_EQ(record->size, static_cast<int>(skin.size()));
    EXPECT_TRUE(std::equal(record->bytes.begin(), record->bytes.end(), skin.begin(), skin.end()));
    // A private copy, not the carried constant itself.
    EXPECT_NE(record->data, skin.data());
  } else {
    EXPECT_EQ(record->data, nullptr);
    EXPECT_EQ(record->size, 0);
  }
  // These hold for every number: an empty text and three zero trailing arguments.
  EXPECT_EQ(record->text, "");
  EXPECT_EQ(record->reserved[0], 0);
  EXPECT_EQ(record->reserved[1], 0);
  EXPECT_EQ(record->reserved[2], 0);
}

// 1 and 33 are the ends of the accepted range; 0, 34, -1 and INT_MIN lie outside it and lead to a
// call with no data.
const SkinNumberCase kSkinNumbers[] = {
    {10, true}, {1, true}, {33, true}, {0, false}, {34, false}, {-1, false}, {INT_MIN, false},
};

INSTANTIATE_TEST_SUITE_P(Numbers, SkinInstallerPasses, testing::ValuesIn(kSkinNumbers),
                         [](const testing::TestParamInfo<SkinNumberCase>& info) {
                           // A negative number is spelt "Minus" plus its magnitude, because test
                           // names take no sign. It is widened to long long first because negating
                           // INT_MIN as an int overflows; INT_MIN becomes Minus2147483648.
                           int n = info.param.number;
                           return n < 0 ? "Minus" + std::to_string(-(long long)n)
                                        : std::to_string(n);
                         });

// Skin 0 keeps the call free of data, so the test only checks that the written file equals the
// image and stays mapped.
TEST_F(SkinInstallerTest, DeploysBeforeItCalls) {
  // An empty folder: the library the installer writes is the one it loads.
  installerIn(folder_.path()).installAndApply(0);
  EXPECT_TRUE(fatalMessages_.empty());
  EXPECT_EQ(readWholeFile(folder_.library()), image());
  EXPECT_TRUE(isMapped(folder_.library()));
}

// make receives a run folder path that does not exist yet and sets it up so that the library
// cannot be written or loaded there.
struct UnloadableCase {
  const char* name;
  std::function<void(const std::string& folder)> make;
};

class SkinInstallerFails : public SkinInstallerTest,
                           public testing::WithParamInterface<UnloadableCase> {};

// Whatever made loading fail, there must be exactly one fatal message, the missing-export text.
TEST_P(SkinInstallerFails, WithTheFatalMessageAndNoCall) {
  std::string run = folder_.path() + "/run";
  GetParam().make(run);
  installerIn(run).installAndApply(10);
  ASSERT_EQ(fatalMessages_.size(), 1u);
  EXPECT_EQ(fatalMessages_[0], kMissingExport);
  // Nothing of that name stays loaded: neither a module without the export
  // nor anything else.
  EXPECT_FALSE(isMapped(run + "/SkinH_EL.dll"));
}

const UnloadableCase kUnloadable[] = {
    // The folder does not exist, so nothing can be written there either.
    {"FolderNotWritable", [](const std::string&) {}},
    {"ZeroLengthFile",
     [](const std::string& f) {
       std::filesystem::create_directory(f);
       createFileWith(f + "/SkinH_EL.dll", {});
     }},
    {"ForeignFile",
     [](const std::string& f) {
       std::filesystem::create_directory(f);
       createFileWith(f + "/SkinH_EL.dll", {'M', 'Z', 0x90, 0});
     }},
    {"FolderOfThatName",
     [](const std::string& f) {
       std::filesystem::create_directory(f);
       std::filesystem::create_directory(f + "/SkinH_EL.dll");
     }},
    {"LibraryWithoutTheExport",
     [](const std::string& f) {
       std::filesystem::create_directory(f);
       // This library loads but lacks the export, so the isMapped check shows that the installer
       // unloads it again after the lookup fails.
       std::filesystem::copy_file(NO_EXPORT_LIBRARY, f + "/SkinH_EL.dll");
     }},
};

INSTANTIATE_TEST_SUITE_P(Unloadable, SkinInstallerFails, testing::ValuesIn(kUnloadable),
                         [](const testing::TestParamInfo<UnloadableCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(SkinInstallerMessage, IsTheFormatFilledInAsGbk) {
  // The function is static, so it is checked without building an installer. The first two bytes
  // tell GBK apart from UTF-8.
  Text message = SkinInstaller::missingExportMessage();
  EXPECT_EQ(message, kMissingExport);
  // GBK, not UTF-8: "无" is CE DE.
  ASSERT_GE(message.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(message[0]), 0xCE);
  EXPECT_EQ(static_cast<unsigned char>(message[1]), 0xDE);
}

}  // namespace
}  // namespace ravelko
