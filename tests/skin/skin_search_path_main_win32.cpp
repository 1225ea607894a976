// Puts SEARCH_DIR on LoadLibrary's search, after the program's own folder
// and before the system's.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/wide_text.h"

int main(int argc, char** argv) {
  std::wstring folder = ravelko::wideFromUtf8(SEARCH_DIR);
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  if (!SetDllDirectoryW(folder.c_str())) return 127;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
