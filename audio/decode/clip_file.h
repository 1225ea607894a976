// A clip read from disk. Only an ordinary file is a clip: a FIFO, a device,
// a socket or a folder is refused like an absent file, so that no read can
// wait on a writer or run without end.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "audio/decode/clip_source.h"

namespace ravelko {

// Told around every call that may wait on the file system (open, fstat,
// pread, close), from the thread making it. Whoever removes the clip uses
// this to know that the thread may be stuck in the kernel, on a hung mount,
// and must not be waited for.
class FileCallWatch {
 public:
  virtual ~FileCallWatch() = default;
  virtual void enteringFileCall() = 0;
  virtual void leftFileCall() = 0;
};

class ClipFile;

// How a player opens the clip at a path (as the file system names it: UTF-8,
// not the program's GBK Text): null when there is none. Calls that may wait
// on the file system, here and in the source's reads and destruction, are
// bracketed for watch.
using ClipOpener =
    std::function<std::unique_ptr<ClipSource>(const std::string& path, FileCallWatch& watch)>;

// ClipFile::open as a ClipOpener: how every player opens its clips, unless
// a test hands in a double (a file system that hangs, say).
ClipOpener clipFileOpener();

class ClipFile final : public ClipSource {
 public:
  // The ordinary file at path (as the file system names it), or null when there is none or it
  // cannot be opened. The open never waits for a FIFO's writer.
  static std::unique_ptr<ClipFile> open(const std::string& path, FileCallWatch& watch);
  ~ClipFile() override;
  ClipFile(const ClipFile&) = delete;
  ClipFile& operator=(const ClipFile&) = delete;

  std::uint64_t size() const override { return size_; }
  std::size_t readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) override;

 private:
  ClipFile(int fd, std::uint64_t size, FileCallWatch& watch)
      : fd_(fd), size_(size), watch_(watch) {}
  const int fd_;
  const std::uint64_t size_;
  FileCallWatch& watch_;
};

}  // namespace ravelko
