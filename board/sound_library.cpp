#include "board/sound_library.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>

#include "platform/app_data.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"

namespace ravelko {
namespace {

constexpr std::string_view kTemporaryPrefix = ".import-";
constexpr std::size_t kHashDigits = 16;
constexpr std::size_t kMaxExtension = 8;
// Different content under one hash is a one-in-2^64 chance; a few more names
// are tried before giving up.
constexpr int kNamesTried = 100;
constexpr std::chrono::milliseconds kFolderLockWait{1000};

// 64-bit FNV-1a: the copy's name. Not a guard against a crafted collision:
// a name already taken is compared byte for byte before it is reused.
class ContentHash {
 public:
  void add(const unsigned char* bytes, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
  }
  std::string hex() const {
    char text[kHashDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
  }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// The source's extension, lower case, with its dot; empty when it has none
// or one that is not a short run of letters and digits.
std::string extensionOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string extension = path.substr(dot + 1);
  if (extension.empty() || extension.size() > kMaxExtension) return {};
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return {};
  }
  return "." + extension;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlphanumeric(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether the library made a file of this name: a copy (hash, an optional
// "-n", an optional extension) or a temporary file of an import.
bool isLibraryName(std::string_view name) {
  if (name.starts_with(kTemporaryPrefix)) {
    const std::string_view rest = name.substr(kTemporaryPrefix.size());
    if (rest.size() != 6) return false;
    for (char c : rest) {
      if (!isAlphanumeric(c)) return false;
    }
    return true;
  }
  if (name.size() < kHashDigits) return false;
  for (std::size_t i = 0; i < kHashDigits; ++i) {
    if (!isHexDigit(name[i])) return false;
  }
  std::string_view rest = name.substr(kHashDigits);
  if (rest.starts_with('-')) {
    rest.remove_prefix(1);
    if (rest.empty() || !isDigit(rest.front())) return false;
    while (!rest.empty() && isDigit(rest.front())) rest.remove_prefix(1);
  }
  if (rest.empty()) return true;
  if (!rest.starts_with('.') || rest.size() < 2 || rest.size() > kMaxExtension + 1) return false;
  for (char c : rest.substr(1)) {
    if (!isDigit(c) && !(c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

ImportResult failure(ImportError error, int errorNumber) { return {{}, error, errorNumber}; }

// What a failed write to the folder means.
ImportError writeErrorOf(int errorNumber) {
  if (errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG)
    return ImportError::noSpace;
  if (errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS)
    return ImportError::readOnlyFolder;
  return ImportError::other;
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

ssize_t readSome(int fd, unsigned char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, for the error close reports (a delayed write error).
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool sameContent(const std::string& a, const std::string& b) {
  Descriptor first(open(a.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  Descriptor second(open(b.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat one {
  }, two{};
  if (first.get() < 0 || second.get() < 0 || fstat(first.get(), &one) != 0 ||
      fstat(second.get(), &two) != 0 || !S_ISREG(one.st_mode) || !S_ISREG(two.st_mode) ||
      one.st_size != two.st_size) {
    return false;
  }
  static constexpr std::size_t kChunk = 65536;
  std::vector<unsigned char> x(kChunk), y(kChunk);
  for (;;) {
    const ssize_t n = readSome(first.get(), x.data(), kChunk);
    if (n < 0) return false;
    if (n == 0) return readSome(second.get(), y.data(), 1) == 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t m = readSome(second.get(), y.data() + done, static_cast<std::size_t>(n - done));
      if (m <= 0) return false;
      done += m;
    }
    if (!std::equal(x.begin(), x.begin() + n, y.begin())) return false;
  }
}

// Renames from to to unless to exists; errno EEXIST when it does.
bool renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails on an existing name too.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  unlink(from.c_str());
  return true;
}

void syncFolder(const std::string& folder) {
  Descriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(fd.get());
}

// Moves the finished temporary file to its name under the folder's lock, or
// reuses the copy of the same content; the temporary file goes either way.
ImportResult placeCopy(const std::string& folder, const std::string& temporary,
                       const std::string& base, const std::string& extension) {
  auto [outcome, lock] = FileLock::acquire(folder + "/" + base, kFolderLockWait);
  if (outcome == FileLock::Outcome::busy) {
    unlink(temporary.c_str());
    return failure(ImportError::other, EWOULDBLOCK);
  }
  for (int n = 0; n < kNamesTried; ++n) {
    const std::string name = base + (n == 0 ? "" : "-" + std::to_string(n)) + extension;
    const std::string copy = folder + "/" + name;
    if (renameWithoutReplacing(temporary, copy)) {
      syncFolder(folder);
      return {copy, ImportError::none, 0};
    }
    const int error = errno;
    if (error != EEXIST) {
      unlink(temporary.c_str());
      return failure(writeErrorOf(error), error);
    }
    if (sameContent(temporary, copy)) {
      unlink(temporary.c_str());
      // Freshly used: a removeUnused that runs before board.ini names it spares it.
      utimensat(AT_FDCWD, copy.c_str(), nullptr, 0);
      return {copy, ImportError::none, 0};
    }
  }
  unlink(temporary.c_str());
  return failure(ImportError::other, EEXIST);
}

}  // namespace

SoundLibrary::SoundLibrary(std::string folder, std::uint64_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

std::string SoundLibrary::defaultFolder() {
  const std::string folder = appDataHomeFolder();
  return folder.empty() ? std::string() : folder + "/sounds";
}

ImportResult SoundLibrary::importCopy(const std::string& source) const {
  if (folder_.empty()) return failure(ImportError::readOnlyFolder, 0);
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor in(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (in.get() < 0) return failure(ImportError::unreadable, errno);
  struct stat st {};
  if (fstat(in.get(), &st) != 0) return failure(ImportError::unreadable, errno);
  if (!S_ISREG(st.st_mode)) return failure(ImportError::notAFile, 0);
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes_)
    return failure(ImportError::tooLarge, EFBIG);

  if (!makeFolderFor(folder_ + "/")) {
    const int error = errno;
    return failure(error == ENOSPC ? ImportError::noSpace : ImportError::readOnlyFolder, error);
  }
  std::string temporary = folder_ + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  Descriptor out(mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) {
    const int error = errno;
    return failure(writeErrorOf(error), error);
  }
  auto abandon = [&](ImportError error, int errorNumber) {
    unlink(temporary.c_str());
    return failure(error, errorNumber);
  };
  ContentHash hash;
  std::uint64_t copied = 0;
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = readSome(in.get(), buffer.data(), buffer.size());
    if (n < 0) return abandon(ImportError::unreadable, errno);
    if (n == 0) break;
    copied += static_cast<std::uint64_t>(n);
    if (copied > maxBytes_) return abandon(ImportError::tooLarge, EFBIG);  // it grew while read
    hash.add(buffer.data(), static_cast<std::size_t>(n));
    if (!writeAll(out.get(), buffer.data(), static_cast<std::size_t>(n))) {
      const int error = errno;
      return abandon(writeErrorOf(error), error);
    }
  }
  if (fsync(out.get()) != 0 || !out.close()) {
    const int error = errno;
    return abandon(writeErrorOf(error), error);
  }
  return placeCopy(folder_, temporary, hash.hex(), extensionOf(source));
}

int SoundLibrary::removeUnused(const std::vector<std::string>& inUse,
                               std::chrono::seconds spareYoungerThan) const {
  return removeUnusedNamed(inUse, spareYoungerThan, {});
}

bool SoundLibrary::discardCopy(const std::string& copyPath,
                               const std::vector<std::string>& inUse) const {
  // Only a copy of this folder, named by its last part.
  const std::size_t slash = copyPath.rfind('/');
  if (slash == std::string::npos || slash + 1 == copyPath.size()) return false;
  struct stat copy {
  }, folder{};
  if (stat(copyPath.substr(0, slash).c_str(), &copy) != 0 || stat(folder_.c_str(), &folder) != 0 ||
      copy.st_dev != folder.st_dev || copy.st_ino != folder.st_ino) {
    return false;
  }
  return removeUnusedNamed(inUse, std::chrono::seconds(0), copyPath.substr(slash + 1)) == 1;
}

int SoundLibrary::removeUnusedNamed(const std::vector<std::string>& inUse,
                                    std::chrono::seconds spareYoungerThan,
                                    const std::string& only) const {
  if (folder_.empty()) return 0;
  auto [outcome, lock] = FileLock::acquire(folder_ + "/", kFolderLockWait);
  if (outcome == FileLock::Outcome::busy) return 0;  // the next removal will do it
  std::set<std::pair<dev_t, ino_t>> used;
  for (const std::string& path : inUse) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) used.emplace(st.st_dev, st.st_ino);
  }
  DIR* dir = opendir(folder_.c_str());
  if (dir == nullptr) return 0;
  const std::time_t spareFrom =
      std::time(nullptr) - static_cast<std::time_t>(spareYoungerThan.count());
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!isLibraryName(name) || (!only.empty() && name != only)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (used.contains({st.st_dev, st.st_ino}) || st.st_mtime > spareFrom) continue;
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

std::vector<std::string> soundsInUse(const BoardCustomisation& board) {
  std::vector<std::string> sounds;
  for (const auto& [cell, values] : board) {
    if (values.sound) sounds.push_back(*values.sound);
  }
  return sounds;
}

bool soundIsPresent(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace ravelko
