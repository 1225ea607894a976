// The system's library search of this program holds a stand-in SkinH_EL.dll
// (each system's main puts SEARCH_DIR there), so that the bare name resolves
// when the entry in the run folder will not load.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/file_io.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_installer.h"
#include "tests/skin/loaded_library.h"
#include "tests/skin/skin_test_folder.h"

namespace ravelko {
namespace {

using testing_support::recordOfLoaded;
using testing_support::ScratchFolder;

struct Case {
  const char* name;
  void (*make)(const std::string& entry);
};

class SkinInstallerSearches : public testing::TestWithParam<Case> {
 protected:
  void TearDown() override { releaseExternalLibraries(); }
};

TEST_P(SkinInstallerSearches, WhenTheRunFolderEntryWillNotLoad) {
  ScratchFolder folder;
  GetParam().make(folder.library());
  std::vector<Text> fatal;
  SkinInstaller installer([&] { return textFromUtf8(folder.path()); },
                          [&](const Text& message) { fatal.push_back(message); });
  installer.installAndApply(10);

  EXPECT_TRUE(fatal.empty());
  const AttachRecord* record = recordOfLoaded(SEARCHED_LIBRARY);
  ASSERT_NE(record, nullptr) << "the library on the search path was not loaded";
  EXPECT_EQ(record->calls, 1);
  EXPECT_EQ(record->size, static_cast<int>(skinCatalogue(10).size()));
  EXPECT_NE(record->data, nullptr);
}

const Case kCases[] = {
    {"Folder", [](const std::string& e) { std::filesystem::create_directory(e); }},
    {"ZeroLengthFile", [](const std::string& e) { createFileWith(e, {}); }},
};

INSTANTIATE_TEST_SUITE_P(Entries, SkinInstallerSearches, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ravelko
