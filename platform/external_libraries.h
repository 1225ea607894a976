// The libraries loaded at run time to call an external function. They stay
// loaded until the exit sequence (or the fatal error) releases them all.
#pragma once

#include <string>

namespace ravelko {

// Loads a library by path (UTF-8) or by bare name through the system's
// search: dlopen with immediate binding on Linux, LoadLibraryA on Windows.
// nullptr when the library cannot be loaded. A library loaded here is
// released by releaseExternalLibraries().
void* loadExternalLibrary(const std::string& pathOrName);

// The address of the library's export name (dlsym, GetProcAddress); nullptr
// when it has none.
void* externalFunction(void* library, const char* name);

// Releases one library early (a loaded module that lacked its export).
void releaseExternalLibrary(void* handle);

// Releases every library still loaded, in reverse order of loading.
// GUI thread only.
void releaseExternalLibraries();

}  // namespace ravelko
