/*
 * Sets a file's mode to 0444, then checks that its permission bits, masked with 0777, still equal
 * exactly 0444.
 */
#include <sys/stat.h>

#include "tests/playlist/read_only_file.h"

namespace ravelko::testing {

bool makeReadOnly(const std::string& path) { return chmod(path.c_str(), 0444) == 0; }

bool isStillReadOnly(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == 0444;
}

}  // namespace ravelko::testing
