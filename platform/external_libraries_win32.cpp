#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/encoding.h"
#include "platform/external_libraries.h"

namespace ravelko {
namespace {

// Only the GUI thread loads and releases libraries, so no lock.
std::vector<HMODULE>& loaded() {
  static std::vector<HMODULE> handles;
  return handles;
}

}  // namespace

void* loadExternalLibrary(const std::string& pathOrName) {
  // The ANSI call the program has always made, on the name in the system's
  // code page (GBK on a Chinese system).
  HMODULE handle = LoadLibraryA(textFromUtf8(pathOrName).c_str());
  if (handle) loaded().push_back(handle);
  return reinterpret_cast<void*>(handle);
}

void* externalFunction(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void releaseExternalLibrary(void* handle) {
  auto& handles = loaded();
  auto it = std::find(handles.begin(), handles.end(), static_cast<HMODULE>(handle));
  if (it == handles.end()) return;
  handles.erase(it);
  FreeLibrary(static_cast<HMODULE>(handle));
}

void releaseExternalLibraries() {
  auto& handles = loaded();
  while (!handles.empty()) {
    FreeLibrary(handles.back());
    handles.pop_back();
  }
}

}  // namespace ravelko
