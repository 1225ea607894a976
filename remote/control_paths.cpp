/*
 * Derives the control folder and socket path from XDG_RUNTIME_DIR and checks the folder before a
 * board listens there. controlPaths only builds strings and rejects what could not form a socket
 * address. prepareControlFolder then creates the folder as 0700 and requires it to be a real
 * folder of this user, closed to everyone else.
 */
#include "remote/control_paths.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ravelko {

std::optional<ControlPaths> controlPaths(const char* runtimeDir, std::string* why) {
  if (runtimeDir == nullptr || *runtimeDir == '\0') {
    *why = "XDG_RUNTIME_DIR is not set, so there is no folder of this session to meet the board in";
    return std::nullopt;
  }
  if (runtimeDir[0] != '/') {
    *why = std::string("XDG_RUNTIME_DIR is not an absolute path: ") + runtimeDir;
    return std::nullopt;
  }
  ControlPaths paths;
  paths.folder = std::string(runtimeDir) + "/ravelko";
  paths.socket = paths.folder + "/control";
  // sun_path must also hold the terminating NUL, so a path exactly its size is too long;
  // socketAddress relies on this when it copies size()+1 bytes.
  if (paths.socket.size() >= sizeof(sockaddr_un{}.sun_path)) {
    *why = "XDG_RUNTIME_DIR is too long for a socket's path: " + paths.socket;
    return std::nullopt;
  }
  return paths;
}

std::optional<ControlPaths> controlPathsFromEnvironment(std::string* why) {
  return controlPaths(std::getenv("XDG_RUNTIME_DIR"), why);
}

sockaddr_un socketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

bool prepareControlFolder(const ControlPaths& paths, std::string* why) {
  if (mkdir(paths.folder.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot make " + paths.folder + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  // lstat rather than stat, so a symbolic link in the folder's place fails the S_ISDIR test
  // instead of being followed.
  if (lstat(paths.folder.c_str(), &info) != 0) {
    *why = "cannot read " + paths.folder + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    *why = paths.folder + " is not a folder";
    return false;
  }
  if (info.st_uid != geteuid()) {
    *why = paths.folder + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 077) != 0) {
    *why = paths.folder + " is open to other users (it must be 0700)";
    return false;
  }
  return true;
}

}  // namespace ravelko
