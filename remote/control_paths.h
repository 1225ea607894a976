// Where the running board listens for commands: a socket in a folder of the
// user's own inside $XDG_RUNTIME_DIR, which the login manager makes per user,
// owner-only, in memory, and removes at logout.
//
// There is no fallback when XDG_RUNTIME_DIR is unset. A shared folder such as
// /tmp lets another user take the name first (a folder or a link of theirs),
// so a safe fallback would need its own checked per-user folder there, and it
// would outlive the session: a board of a session long gone, or of another
// login, would then answer. Without XDG_RUNTIME_DIR the board runs without a
// command line, and a command says why it cannot reach it.
#pragma once

#include <sys/un.h>

#include <optional>
#include <string>

namespace ravelko {

struct ControlPaths {
  std::string folder;  // $XDG_RUNTIME_DIR/ravelko, owner-only
  std::string socket;  // folder + "/control"
};

// The paths under runtimeDir (the value of XDG_RUNTIME_DIR, or nullptr).
// nullopt, with the reason in *why, when it is unset, empty, relative, or so
// long the socket's path does not fit a socket address.
std::optional<ControlPaths> controlPaths(const char* runtimeDir, std::string* why);

// The same from this process's environment.
std::optional<ControlPaths> controlPathsFromEnvironment(std::string* why);

// The socket address of a path.
// REQUIRES: path fits sun_path, as controlPaths' socket does.
sockaddr_un socketAddress(const std::string& path);

// Makes the folder (0700) when missing, and checks that it is a folder, not a
// link, owned by this user and closed to everyone else. False, with the
// reason in *why, when it is not: the board then does not listen there.
bool prepareControlFolder(const ControlPaths& paths, std::string* why);

}  // namespace ravelko
