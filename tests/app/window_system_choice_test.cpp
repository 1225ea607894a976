// The window system chosen before Qt starts: the decision, and the probe of
// a local X server against a real listening socket.
#include "app/window_system_choice.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace ravelko {
namespace {

TEST(WindowSystemChoice, XcbOnlyOnAWaylandSessionWithAnXServerAndNoChoiceOfTheUsers) {
  // One session per case: what labels failures, reachable is the probe's answer, and expected is
  // the platform name, empty when none is chosen.
  struct Case {
    const char* what;
    SessionVariables session;
    bool reachable;
    const char* expected;
  };
  const Case cases[] = {
      {"Wayland with XWayland", {nullptr, "wayland-0", "wayland", ":0"}, true, "xcb"},
      {"WAYLAND_DISPLAY alone", {nullptr, "wayland-0", nullptr, ":1"}, true, "xcb"},
      {"session type alone", {nullptr, nullptr, "wayland", ":0"}, true, "xcb"},
      {"an empty QT_QPA_PLATFORM is no choice", {"", "wayland-0", nullptr, ":0"}, true, "xcb"},
      {"the user's platform", {"wayland", "wayland-0", "wayland", ":0"}, true, ""},
      {"the user's offscreen", {"offscreen", "wayland-0", nullptr, ":0"}, true, ""},
      {"no X server answers", {nullptr, "wayland-0", "wayland", ":0"}, false, ""},
      {"no DISPLAY", {nullptr, "wayland-0", "wayland", nullptr}, true, ""},
      {"an empty DISPLAY", {nullptr, "wayland-0", "wayland", ""}, true, ""},
      {"an X11 session", {nullptr, nullptr, "x11", ":0"}, true, ""},
      {"nothing set", {nullptr, nullptr, nullptr, ":0"}, true, ""},
  };
  for (const Case& c : cases) {
    std::string asked;
    // Records the display the probe was asked about.
    auto probe = [&](const char* display) {
      asked = display;
      return c.reachable;
    };
    EXPECT_EQ(chosenWindowSystem(c.session, probe), c.expected) << c.what;
    // The X server is asked about only when it decides the matter.
    if (std::string(c.expected) == "xcb") {
      EXPECT_EQ(asked, c.session.display) << c.what;
    }
  }
}

// A listening socket where an X server of that display number would listen.
class FakeXServer {
 public:
  explicit FakeXServer(bool abstract) {
    // The start depends on the process id, so concurrent test processes likely try different
    // numbers: pid 12345 starts at 5045. The break exits before ++number_, so number_ keeps the
    // bound display number.
    for (number_ = 4700 + getpid() % 1000; number_ < 9000 && fd_ < 0; ++number_) {
      // An abstract socket's name begins with a NUL byte and lives in no directory, so no file is
      // made or removed for it.
      std::string name = (abstract ? std::string(1, '\0') : std::string()) + "/tmp/.X11-unix/X" +
                         std::to_string(number_);
      // A socket file that is already there may belong to another server, so that number is
      // skipped.
      if (!abstract && access(name.c_str(), F_OK) == 0) continue;
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      // memcpy rather than a string copy, since the abstract name starts with NUL.
      std::memcpy(address.sun_path, name.data(), name.size());
      // The length counts the name's bytes exactly; for an abstract socket, any extra byte would
      // become part of its name.
      auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
      if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 4) == 0) {
        fd_ = fd;
        path_ = abstract ? std::string() : name;
        break;
      }
      close(fd);
    }
  }
  ~FakeXServer() { stop(); }
  // Can run twice, as stop() and then the destructor: the reset fields make the second run do
  // nothing.
  void stop() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
    fd_ = -1;
    path_.clear();
  }
  bool listening() const { return fd_ >= 0; }
  std::string display(const char* prefix = ":", const char* suffix = "") const {
    return prefix + std::to_string(number_) + suffix;
  }

 private:
  int number_ = 0;
  int fd_ = -1;
  std::string path_;
};

TEST(LocalXServer, ReachableThroughEitherSocketUntilItStops) {
  for (bool abstract : {true, false}) {
    SCOPED_TRACE(abstract ? "abstract socket" : "socket file");
    FakeXServer server(abstract);
    // Only the socket-file variant depends on the directory being writable; the abstract one must
    // always bind.
    if (!abstract && !server.listening()) GTEST_SKIP() << "/tmp/.X11-unix is not writable here";
    ASSERT_TRUE(server.listening());
    EXPECT_TRUE(isLocalXServerReachable(server.display().c_str()));
    // The same server written as ":N.0" with a screen number, and as "unix:N" with an explicit
    // local transport.
    EXPECT_TRUE(isLocalXServerReachable(server.display(":", ".0").c_str()));
    EXPECT_TRUE(isLocalXServerReachable(server.display("unix:").c_str()));
    // XWayland is never on another host: no network round trip is made.
    EXPECT_FALSE(isLocalXServerReachable(server.display("example.invalid:").c_str()));
    server.stop();
    // With the socket closed, the probe finds nothing to connect to.
    EXPECT_FALSE(isLocalXServerReachable(server.display().c_str()));
  }
}

TEST(LocalXServer, MalformedDisplaysAreAbsent) {
  // A null display is among the malformed cases and must read as absent too.
  const char* const displays[] = {"", "0", ":", ":x", "::::", "host", nullptr};
  for (const char* display : displays) {
    EXPECT_FALSE(isLocalXServerReachable(display)) << (display ? display : "(null)");
  }
}

}  // namespace
}  // namespace ravelko
