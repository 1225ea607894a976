// What a file follower (file_follower.h on Linux, file_follower_win32.h on
// Windows) needs to know on the GUI thread to tell another process's change
// of a file from this process's own: the version this process last read or
// wrote, and whether a reading that comes back may be older than that.
//
// The followers differ in how they watch and reach the GUI thread; this is
// the part they share. Not thread-safe: the GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "platform/file_io.h"

namespace ravelko {

// Runs on a follower's worker: reads the file and returns what hands the
// reading on, which the follower calls on the GUI thread when it is news.
using FileRead = std::function<std::function<void()>()>;

// A FileRead whose reading is read() and is handed to changed.
template <typename Reading>
FileRead readingHandedTo(std::function<Reading()> read,
                         std::function<void(const Reading&)> changed) {
  return [read = std::move(read), changed = std::move(changed)] {
    return std::function<void()>([changed, reading = read()] { changed(reading); });
  };
}

// The folder a follower watches for file: the file's own folder, or, while
// that is not there yet, the nearest folder above it that is. Looks at the
// file system.
std::string nearestPresentFolder(const std::string& file);

class FileNews {
 public:
  // This process read the whole file as stamped: that version is not news.
  void saw(const FileStamp& stamp);
  // This process changed the file: the version it left is not news. Returns
  // true when the version it found was not the last one seen: another
  // process's change came in between, and the file is to be read afresh.
  [[nodiscard]] bool wrote(const UpdateStamps& stamps);

  // A read of the file is wanted: the generation to read it under, or
  // nothing when a read is under way already (the file is then read again
  // once that one has come back).
  std::optional<std::uint64_t> startRead();

  struct Landing {
    bool news;       // hand the reading on
    bool readAgain;  // start another read (startRead) afterwards
  };
  // A read started under generation found the file as stamped (the stamp
  // taken before the read: a change after it gets a notice of its own).
  Landing landed(std::uint64_t generation, const FileStamp& stamp);

 private:
  bool reading_ = false;
  bool readAgain_ = false;
  // Counts this process's own reads and writes: a reading that began before
  // the latest of them may show an older file and is read again.
  std::uint64_t generation_ = 0;
  FileStamp known_;
  bool missed_ = false;  // a change of another process is not handed on yet
};

}  // namespace ravelko
