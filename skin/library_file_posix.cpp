#include "skin/library_file.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace ravelko {

const char kLibraryPathSeparator[] = "/";

bool libraryEntryExists(const std::string& path) {
  struct stat entry {};
  return lstat(path.c_str(), &entry) == 0;
}

// The hidden attribute has no POSIX counterpart (a leading dot would change
// the name the program loads), so that step does nothing here.
void hideLibraryFile(const std::string&) {}

void* libraryExport(void* module, const char* name) { return dlsym(module, name); }

}  // namespace ravelko
