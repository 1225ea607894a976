/*
 * Adds the read-only attribute to a file's existing attributes through the wide calls, and checks
 * that this attribute is still set.
 */
#include <windows.h>

#include "platform/wide_text.h"
#include "tests/playlist/read_only_file.h"

namespace ravelko::testing {
namespace {

DWORD attributesOf(const std::string& path) {
  return GetFileAttributesW(wideFromUtf8(path).c_str());
}

}  // namespace

bool makeReadOnly(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  // Keeps every other attribute; a file that cannot be found returns false with nothing set.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wideFromUtf8(path).c_str(), attributes | FILE_ATTRIBUTE_READONLY);
}

bool isStillReadOnly(const std::string& path) {
  const DWORD attributes = attributesOf(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

}  // namespace ravelko::testing
