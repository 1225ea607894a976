// The installer on Windows: the library it writes beside the program is
// hidden, as the program has always left it; one already there keeps the
// attributes the user gave it (skin_installer_test.cpp).
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/wide_text.h"
#include "skin/skin_installer.h"
#include "tests/skin/skin_test_folder.h"

namespace ravelko {
namespace {

DWORD attributesOf(const std::string& path) {
  return GetFileAttributesW(wideFromUtf8(path).c_str());
}

TEST(SkinInstallerOnWindows, WritesTheLibraryHidden) {
  testing_support::ScratchFolder folder;
  SkinInstaller installer([&] { return textFromUtf8(folder.path()); }, [](const Text&) {});
  installer.deployLibrary();
  const DWORD attributes = attributesOf(folder.library());
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "no library written";
  EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY), 0u);
}

}  // namespace
}  // namespace ravelko
