#include "platform/app_data.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace ravelko {
namespace {

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  // No home at all: the current folder (RunDirectory after start-up) is the
  // one place left that the user can find again.
  return ".";
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string appDataFolder() {
  // The XDG rules say a relative value is invalid and is to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base =
      config != nullptr && config[0] == '/' ? std::string(config) : homeFolder() + "/.config";
  return base + "/ravelko";
}

bool makeFolderFor(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return true;  // the current folder or "/"
  std::string folder = path.substr(0, slash);
  // Each level from the top down; an existing one is fine, whoever made it.
  for (std::size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    std::string level = folder.substr(0, at);
    if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (at == std::string::npos) break;
  }
  return isFolder(folder);
}

}  // namespace ravelko
