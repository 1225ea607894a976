// What file_io.cpp needs from each platform (file_io_posix.cpp,
// file_io_win32.cpp). Not for other callers.
#pragma once

#include <string>

#include "platform/file_io.h"

namespace ravelko::file_io_detail {

// Says on standard error that something happened to file.
void report(const std::string& file, const std::string& what);

// replaceFile on a path that is no link (replacementTarget's answer).
ReplaceResult replaceTarget(const std::string& target, const ByteSet& bytes);

}  // namespace ravelko::file_io_detail
