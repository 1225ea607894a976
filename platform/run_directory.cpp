#include "platform/run_directory.h"

#include <unistd.h>

#include <string>

#include "platform/encoding.h"

namespace ravelko {
namespace {

std::string readExecutableFolder() {
  std::string buffer(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return {};
  buffer.resize(static_cast<size_t>(n));
  size_t slash = buffer.rfind('/');
  return slash == std::string::npos ? std::string() : buffer.substr(0, slash);
}

// Read once, when the process sets itself up (enterRunDirectory is its
// first step), and kept: a click joins it to its clip's name on the way to
// the sound, and asking the kernel again costs tens of microseconds there.
const std::string& executableFolder() {
  static const std::string folder = readExecutableFolder();
  return folder;
}

}  // namespace

Text runDirectory() {
  static const Text folder = textFromUtf8(executableFolder());
  return folder;
}

std::string runDirectoryPath() {
  const std::string& folder = executableFolder();
  return folder.empty() ? std::string("/") : folder;
}

void enterRunDirectory() {
  // The result is not examined: a failed chdir leaves the caller's folder,
  // and every clip path is absolute anyway.
  [[maybe_unused]] int rc = chdir(runDirectoryPath().c_str());
}

}  // namespace ravelko
