/*
 * Records each library dlopen loads, so that one can be released early and the rest all at once,
 * newest first.
 */
#include "platform/external_libraries.h"

#include <dlfcn.h>

#include <algorithm>
#include <vector>

namespace ravelko {
namespace {

// Only the GUI thread loads and releases libraries, so no lock.
std::vector<void*>& loaded() {
  static std::vector<void*> handles;
  return handles;
}

}  // namespace

void* loadExternalLibrary(const std::string& pathOrName) {
  // RTLD_NOW makes the load fail on an unresolved symbol instead of at its first call.
  void* handle = dlopen(pathOrName.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) loaded().push_back(handle);
  return handle;
}

void* externalFunction(void* library, const char* name) { return dlsym(library, name); }

void releaseExternalLibrary(void* handle) {
  auto& handles = loaded();
  auto it = std::find(handles.begin(), handles.end(), handle);
  // A handle not loaded here is left loaded.
  if (it == handles.end()) return;
  handles.erase(it);
  dlclose(handle);
}

void releaseExternalLibraries() {
  auto& handles = loaded();
  while (!handles.empty()) {
    dlclose(handles.back());
    handles.pop_back();
  }
}

}  // namespace ravelko
