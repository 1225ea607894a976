#include "platform/run_directory.h"

#include <string>

#include "platform/encoding.h"
#include "platform/run_directory_platform.h"

namespace ravelko {
namespace {

// Read once, when the process sets itself up (enterRunDirectory is its
// first step), and kept: a click joins it to its clip's name on the way to
// the sound, and asking the system again costs tens of microseconds there.
const std::string& executableFolder() {
  static const std::string folder = run_directory_detail::readExecutableFolder();
  return folder;
}

}  // namespace

Text runDirectory() {
  static const Text folder = textFromUtf8(executableFolder());
  return folder;
}

std::string runDirectoryPath() {
  return run_directory_detail::usableFolderPath(executableFolder());
}

void enterRunDirectory() {
  // A failure is not examined: it leaves the caller's folder, and every clip
  // path is absolute anyway.
  run_directory_detail::enterFolder(runDirectoryPath());
}

}  // namespace ravelko
