// The session's own connection while the sound server is away: it tries
// again once a second, and only once a second.
#include "sound/pulse_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace ravelko {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Sets an environment variable for the scope, and puts back what it was.
class EnvironmentVariable {
 public:
  EnvironmentVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentVariable(const EnvironmentVariable&) = delete;
  EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Counts the opens of one file in a folder: the client library reads its
// configuration file once for every connection it makes. Closes are
// watched too, only so that the kernel never merges two opens into one
// event.
class OpenCounter {
 public:
  OpenCounter(const fs::path& folder, std::string name)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), name_(std::move(name)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE);
  }
  ~OpenCounter() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenCounter(const OpenCounter&) = delete;
  OpenCounter& operator=(const OpenCounter&) = delete;

  bool watching() const { return fd_ >= 0; }

  int opens() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got <= 0) return opens_;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if ((event->mask & IN_OPEN) != 0 && event->len > 0 && name_ == event->name) ++opens_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  const int fd_;
  const std::string name_;
  int opens_ = 0;
};

class PulseSessionTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pulse-session-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(PulseSessionTest, AnAbsentServerIsAskedForOnceASecond) {
  const fs::path config = folder_ / "client.conf";
  std::FILE* file = std::fopen(config.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  // A server socket that does not exist: every connect fails at once.
  EnvironmentVariable server("PULSE_SERVER", "unix:" + (folder_ / "absent").string());
  EnvironmentVariable clientConfig("PULSE_CLIENTCONFIG", config.string());
  OpenCounter connects(folder_, "client.conf");
  ASSERT_TRUE(connects.watching());
  {
    PulseSession session;
    session.start();
    // Connects at 0, 1 and 2 s; a session whose retries multiplied would
    // have made 1 + 2 + 4 by now.
    std::this_thread::sleep_for(2500ms);
    session.stop();
  }
  const int made = connects.opens();
  EXPECT_GE(made, 2);
  EXPECT_LE(made, 4);
}

}  // namespace
}  // namespace ravelko
