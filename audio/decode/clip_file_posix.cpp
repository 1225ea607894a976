/*
 * Opens a clip as a read-only descriptor and reads it with positioned reads. Each call that may
 * wait on the file system happens inside an InFileCall on the clip's watch.
 */
#include "audio/decode/clip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "audio/decode/file_call.h"

namespace ravelko {

std::unique_ptr<ClipFile> ClipFile::open(const std::string& path, FileCallWatch& watch) {
  InFileCall inCall(watch);
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused
  // below anyway. On an ordinary file the flag changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
    ::close(fd);
    return nullptr;
  }
  // If allocation throws, the descriptor is closed before rethrowing, so it does not leak.
  try {
    return std::unique_ptr<ClipFile>(new ClipFile(fd, static_cast<std::uint64_t>(info.st_size), watch));
  } catch (...) {
    ::close(fd);
    throw;
  }
}

ClipFile::~ClipFile() {
  InFileCall inCall(watch_);
  ::close(fd_);
}

std::size_t ClipFile::readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  std::size_t done = 0;
  InFileCall inCall(watch_);
  // Reads stop at the size taken at open, even if the file has grown since.
  while (done < count && offset + done < size_) {
    const std::uint64_t at = offset + done;
    // pread cannot take an offset beyond off_t, so the read ends short there.
    if (at > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t got = ::pread(fd_, into + done, count - done, static_cast<off_t>(at));
    // An interrupted pread is retried; an error or end of file returns what was read so far.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

}  // namespace ravelko
