#include <windows.h>

#include <algorithm>

#include "platform/wide_text.h"
#include "tests/skin/loaded_library.h"

namespace ravelko::testing_support {
namespace {

// The module loaded from path, without taking a reference. The loader keeps
// a module's full name with backslashes, whatever separators it was loaded by.
HMODULE moduleOf(const std::string& path) {
  std::wstring wide = wideFromUtf8(path);
  std::replace(wide.begin(), wide.end(), L'/', L'\\');
  return GetModuleHandleW(wide.c_str());
}

}  // namespace

bool isMapped(const std::string& path) { return moduleOf(path) != nullptr; }

const AttachRecord* recordOfLoaded(const std::string& path) {
  HMODULE module = moduleOf(path);
  if (module == nullptr) return nullptr;
  // Through void*: FARPROC stands for any function type.
  void* address = reinterpret_cast<void*>(GetProcAddress(module, "recordedAttach"));
  auto recorded = reinterpret_cast<RecordedAttachFunction>(address);
  return recorded ? recorded() : nullptr;
}

}  // namespace ravelko::testing_support
