// Scratch folders and loaded-library checks shared by the installer tests.
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/skin/doubles/attach_record.h"

namespace ravelko::testing_support {

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/ravelko-skin.XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string library() const { return path_ + "/SkinH_EL.dll"; }

 private:
  std::string path_;
};

// Whether a file is mapped into this process (a loaded library).
inline bool isMapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream all;
  all << maps.rdbuf();
  return all.str().find(path) != std::string::npos;
}

// The record of the stand-in library loaded from path, or nullptr when it is
// not loaded.
inline const AttachRecord* recordOfLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return nullptr;
  auto recorded = reinterpret_cast<RecordedAttachFunction>(dlsym(handle, "recordedAttach"));
  const AttachRecord* record = recorded ? recorded() : nullptr;
  dlclose(handle);  // only drops the reference NOLOAD took
  return record;
}

}  // namespace ravelko::testing_support
