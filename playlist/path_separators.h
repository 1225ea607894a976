// Where a folder's name ends in a path the file dialog gives: the entry
// name is what follows the last of these.
#pragma once

namespace ravelko {

// '/' on POSIX (where a backslash may stand in a file name); '\' and '/' on
// Windows, which takes either.
extern const char* const kPathSeparators[];
extern const int kPathSeparatorCount;

}  // namespace ravelko
