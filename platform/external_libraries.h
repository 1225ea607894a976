// The libraries loaded at run time to call an external function. They stay
// loaded until the exit sequence (or the fatal error) releases them all.
#pragma once

#include <string>

namespace ravelko {

// dlopen with immediate binding; nullptr when the library cannot be loaded.
// A library loaded here is released by releaseExternalLibraries().
void* loadExternalLibrary(const std::string& pathOrName);

// Releases one library early (a loaded module that lacked its export).
void releaseExternalLibrary(void* handle);

// Releases every library still loaded, in reverse order of loading.
// GUI thread only.
void releaseExternalLibraries();

}  // namespace ravelko
