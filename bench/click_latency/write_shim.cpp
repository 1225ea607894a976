// Preloaded into a sound client (LD_PRELOAD) to note, on CLOCK_MONOTONIC,
// when it hands the server audio, when it corks or uncorks a stream, and
// when it opens an MP3 file. One line per event in the file named by
// RAVELKO_SHIM_LOG:
//   w <ns> <stream> <1 when any sample is not zero>
//   c <ns> <stream> <1 corked, 0 uncorked>
//   o <ns>
// click_latency.py reads them against the times of its clicks.
//
// The lines go into the file through a shared mapping made when the shim is
// loaded: a note is a memory copy, with no system call on the path being
// timed (a page fault once per 4 KiB of notes), and the kernel keeps what
// was written even when the process is killed. The file is that mapping's
// size; its tail is zero bytes.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <pulse/stream.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kLogBytes = 16 << 20;

class Log {
 public:
  Log() {
    const char* path = std::getenv("RAVELKO_SHIM_LOG");
    if (!path) return;
    const int fd = ::open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (ftruncate(fd, kLogBytes) == 0) {
      void* map = mmap(nullptr, kLogBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (map != MAP_FAILED) base_ = static_cast<char*>(map);
    }
    ::close(fd);
  }

  void append(const char* line, std::size_t size) {
    if (!base_) return;
    const std::size_t at = used_.fetch_add(size);
    if (at + size <= kLogBytes) std::memcpy(base_ + at, line, size);
  }

 private:
  char* base_ = nullptr;
  std::atomic<std::size_t> used_{0};
};

long long nowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Made before main; a note made before it exists is dropped.
Log notes;

void note(const char* format, ...) {
  char line[128];
  va_list args;
  va_start(args, format);
  const int size = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (size > 0) notes.append(line, std::min(static_cast<std::size_t>(size), sizeof line - 1));
}

bool audible(const void* data, size_t bytes) {
  const auto* at = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) {
    if (at[i] != 0) return true;
  }
  return false;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int pa_stream_write(pa_stream* stream, const void* data, size_t bytes,
                               pa_free_cb_t freeCb, int64_t offset, pa_seek_mode_t seek) {
  static const auto real = next<decltype(&pa_stream_write)>("pa_stream_write");
  const long long at = nowNs();
  note("w %lld %p %d\n", at, static_cast<void*>(stream), audible(data, bytes) ? 1 : 0);
  return real(stream, data, bytes, freeCb, offset, seek);
}

extern "C" pa_operation* pa_stream_cork(pa_stream* stream, int corked, pa_stream_success_cb_t cb,
                                        void* userdata) {
  static const auto real = next<decltype(&pa_stream_cork)>("pa_stream_cork");
  note("c %lld %p %d\n", nowNs(), static_cast<void*>(stream), corked ? 1 : 0);
  return real(stream, corked, cb, userdata);
}

extern "C" int open(const char* path, int flags, ...) {
  static const auto real = next<int (*)(const char*, int, ...)>("open");
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  const std::size_t length = std::strlen(path);
  if (length > 4 && std::strcmp(path + length - 4, ".mp3") == 0) note("o %lld\n", nowNs());
  return real(path, flags, mode);
}
