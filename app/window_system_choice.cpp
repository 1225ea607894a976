#include "app/window_system_choice.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace ravelko {
namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

bool isWaylandSession(const SessionVariables& session) {
  return isSet(session.waylandDisplay) ||
         (session.sessionType != nullptr && std::strcmp(session.sessionType, "wayland") == 0);
}

// A non-blocking connect to a local stream socket; abstract when the name
// starts with a NUL byte. Never waits for the server to answer.
bool connects(const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (name.size() > sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, name.data(), name.size());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  int result = connect(fd, reinterpret_cast<const sockaddr*>(&address), length);
  // A full backlog still means a server is listening there.
  bool listening = result == 0 || errno == EAGAIN;
  close(fd);
  return listening;
}

}  // namespace

std::string chosenWindowSystem(const SessionVariables& session,
                               const std::function<bool(const char* display)>& isReachable) {
  if (isSet(session.qpaPlatform) || !isWaylandSession(session) || !isSet(session.display)) {
    return {};
  }
  return isReachable(session.display) ? "xcb" : "";
}

bool isLocalXServerReachable(const char* display) {
  if (!isSet(display)) return false;
  char* host = nullptr;
  int number = 0;
  int screen = 0;
  // libxcb's own reading of DISPLAY, so that this agrees with the connection
  // Qt makes afterwards.
  if (xcb_parse_display(display, &host, &number, &screen) == 0) return false;
  bool local = host == nullptr || *host == '\0' || std::strcmp(host, "unix") == 0;
  std::free(host);
  if (!local) return false;
  // X servers listen on an abstract socket and on a file of the same name.
  std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  return connects(std::string(1, '\0') + path) || connects(path);
}

void chooseWindowSystem() {
  SessionVariables session{std::getenv("QT_QPA_PLATFORM"), std::getenv("WAYLAND_DISPLAY"),
                           std::getenv("XDG_SESSION_TYPE"), std::getenv("DISPLAY")};
  std::string platform = chosenWindowSystem(session, isLocalXServerReachable);
  if (!platform.empty()) setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

}  // namespace ravelko
