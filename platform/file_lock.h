// An advisory lock that serialises read-modify-replace cycles of one file
// between processes (two windows of the program, or one started twice).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace ravelko {

class FileLock {
 public:
  enum class Outcome {
    locked,     // held until the FileLock goes
    busy,       // another process held it for the whole wait
    unlockable  // the folder cannot be opened or locked (missing, or no flock there)
  };

  // Takes an exclusive lock on the folder that holds target (flock on Linux;
  // on Windows a named mutex of the folder's final path, taken and released
  // on one thread). Not on target
  // itself: a replacement renames a new file over it, and a lock on the old
  // one would guard nothing. Not on a lock file beside it either: such a file
  // looks like a stray to the user, and one deleted while held would let two
  // writers in. A folder can be locked even when it is read-only. Tries
  // without blocking, over and over, for at most wait, so a caller on the GUI
  // thread is never held longer than that.
  static std::pair<Outcome, std::optional<FileLock>> acquire(const std::string& target,
                                                             std::chrono::milliseconds wait);

  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  // The held lock: a descriptor on Linux, a handle on Windows.
  explicit FileLock(std::intptr_t held) : held_(held) {}
  std::intptr_t held_;
};

}  // namespace ravelko
