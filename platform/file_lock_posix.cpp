#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/file_io.h"

namespace ravelko {
namespace {
// Short enough that a writer which holds the lock for a few milliseconds is
// noticed at once, long enough not to spin.
constexpr std::chrono::milliseconds kRetryPause{2};
}  // namespace

std::pair<FileLock::Outcome, std::optional<FileLock>> FileLock::acquire(
    const std::string& target, std::chrono::milliseconds wait) {
  int fd = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {Outcome::unlockable, std::nullopt};
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return {Outcome::locked, FileLock(fd)};
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      close(fd);
      return {Outcome::busy, std::nullopt};
    }
    std::this_thread::sleep_for(kRetryPause);
  }
  close(fd);
  return {Outcome::unlockable, std::nullopt};
}

FileLock::FileLock(FileLock&& other) noexcept : held_(other.held_) { other.held_ = -1; }

FileLock::~FileLock() {
  // Closing the last descriptor releases the flock.
  if (held_ >= 0) close(static_cast<int>(held_));
}

}  // namespace ravelko
