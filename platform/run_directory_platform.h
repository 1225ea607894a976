// What run_directory.cpp needs from each platform (run_directory_posix.cpp,
// run_directory_win32.cpp). Not for other callers.
#pragma once

#include <string>

namespace ravelko::run_directory_detail {

// The executable's folder as a UTF-8 path, no trailing separator; empty when
// it cannot be found or is the root of the file system.
std::string readExecutableFolder();

// The path readExecutableFolder gave, usable on its own: its root when it
// is empty (or a bare drive).
std::string usableFolderPath(const std::string& folder);

// Makes path the process's current directory; a failure leaves it as it was.
void enterFolder(const std::string& path);

}  // namespace ravelko::run_directory_detail
