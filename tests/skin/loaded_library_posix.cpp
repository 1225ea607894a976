#include <dlfcn.h>

#include <fstream>
#include <sstream>

#include "tests/skin/loaded_library.h"

namespace ravelko::testing_support {

bool isMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  // Matches anywhere in the text, so a path that is part of a longer mapped path also counts.
  return all.str().find(path) != std::string::npos;
}

const AttachRecord* recordOfLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  auto recorded = reinterpret_cast<RecordedAttachFunction>(dlsym(handle, "recordedAttach"));
  const AttachRecord* record = recorded ? recorded() : nullptr;
  dlclose(handle);  // only drops the reference NOLOAD took
  return record;
}

}  // namespace ravelko::testing_support
