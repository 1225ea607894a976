#include "skin/library_file.h"

#include <windows.h>

#include "ui/wide_text_win32.h"

namespace ravelko {

const char kLibraryPathSeparator[] = "\\";

// Paths go to the wide functions, so that a RunDirectory with characters
// outside the ANSI code page is found all the same.
bool libraryEntryExists(const std::string& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(wideFromUtf8(path).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

void hideLibraryFile(const std::string& path) {
  SetFileAttributesW(wideFromUtf8(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
}

void* libraryExport(void* module, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace ravelko
