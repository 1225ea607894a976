/*
 * Counts this process's threads from /proc/self/task, and makes under the given folder a fifo, a
 * symlink to /dev/zero and a directory, each named as an .mp3, listing them with /dev/null.
 * Nothing is held, so the destructor does nothing and the entries stay in the folder.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/audio/test_platform.h"

namespace ravelko::testing {

int threadCount() {
  int count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (const dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
    closedir(dir);
  }
  return count;
}

NoClipPaths::NoClipPaths(const std::filesystem::path& folder) {
  const std::string fifo = (folder / "fifo.mp3").string();
  const std::string zero = (folder / "zero.mp3").string();
  const std::string dir = (folder / "folder.mp3").string();
  // Any of these names already existing makes the constructor throw; entries made before the
  // failing call are left in place.
  if (mkfifo(fifo.c_str(), 0600) != 0 || symlink("/dev/zero", zero.c_str()) != 0 ||
      mkdir(dir.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot make the paths that are no files");
  }
  paths_ = {fifo, zero, dir, "/dev/null"};
}

NoClipPaths::~NoClipPaths() = default;

}  // namespace ravelko::testing
