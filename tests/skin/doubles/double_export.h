// How a stand-in library exports a function: from the DLL's export table on
// Windows, with default visibility elsewhere.
#pragma once

#ifdef _WIN32
#define DOUBLE_EXPORT extern "C" __declspec(dllexport)
#else
#define DOUBLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif
