/*
 * Finds the program's XDG config and data folders on Linux from the environment, falling back to
 * the password database for the home folder, and makes the folders on the way to a file one level
 * at a time.
 */
#include "platform/app_data.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

namespace ravelko {
namespace {

std::optional<std::string> homeFromPasswordDatabase() {
  // An entry that does not fit in these 16384 bytes makes getpwuid_r fail, and then there is no
  // home folder from the database.
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return std::string(found->pw_dir);
  }
  return std::nullopt;
}

bool isFolder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string appDataFolder() {
  return appDataFolderFrom(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"),
                           homeFromPasswordDatabase());
}

std::string playlistFolder() { return appDataFolder(); }

std::string appDataHomeFolder() {
  return appDataHomeFolderFrom(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"),
                               homeFromPasswordDatabase());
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
  // EEXIST also comes when a file, not a folder, has that name, so only this check tells whether
  // the folder is really there.
  return isFolder(folder);
}

}  // namespace ravelko
