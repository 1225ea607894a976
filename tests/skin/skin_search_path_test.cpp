// The system's library search of this program holds a stand-in SkinH_EL.dll
// (through LD_LIBRARY_PATH, which also holds where a sanitizer's dlopen
// interceptor hides the caller's run path), so that the bare name resolves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/file_io.h"
#include "skin/skin_catalogue.h"
#include "skin/skin_installer.h"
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
    {"Folder", [](const std::string& e) { mkdir(e.c_str(), 0755); }},
    {"ZeroLengthFile", [](const std::string& e) { createFileWith(e, {}); }},
};

INSTANTIATE_TEST_SUITE_P(Entries, SkinInstallerSearches, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace ravelko

int main(int argc, char** argv) {
  // The loader reads LD_LIBRARY_PATH once, at start: set it and start again.
  const char* path = getenv("LD_LIBRARY_PATH");
  if (path == nullptr || std::string(path) != SEARCH_DIR) {
    setenv("LD_LIBRARY_PATH", SEARCH_DIR, 1);
    execv("/proc/self/exe", argv);
    return 127;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
