/*
 * Windows takes both separators, and the count matches the array's entries.
 */
#include "playlist/path_separators.h"

namespace ravelko {

const char* const kPathSeparators[] = {"\\", "/"};
const int kPathSeparatorCount = 2;

}  // namespace ravelko
