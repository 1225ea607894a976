/*
 * Finds and enters the executable's folder by following the /proc/self/exe link.
 */
#include <unistd.h>

#include <string>

#include "platform/run_directory_platform.h"

namespace ravelko::run_directory_detail {

std::string readExecutableFolder() {
  std::string buffer(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0) return {};
  buffer.resize(static_cast<size_t>(n));
  // A link of "/prog" gives slash 0 and so an empty folder, which usableFolderPath turns back into
  // "/".
  size_t slash = buffer.rfind('/');
  return slash == std::string::npos ? std::string() : buffer.substr(0, slash);
}

std::string usableFolderPath(const std::string& folder) {
  return folder.empty() ? std::string("/") : folder;
}

void enterFolder(const std::string& path) { [[maybe_unused]] int rc = chdir(path.c_str()); }

}  // namespace ravelko::run_directory_detail
