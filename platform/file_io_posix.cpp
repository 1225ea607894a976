/*
 * Provides the POSIX side of whole-file reading, link following and atomic replacement for
 * file_io.cpp, which calls replaceTarget only after replacementTarget has resolved links and the
 * read-only checks live here. A replacement writes a temporary file beside the target, sets its
 * mode, syncs it, renames it over the target and then syncs the folder, so either the old content
 * or the new one survives. writeAll is shared by replaceTarget and createFileWith.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_io_platform.h"

namespace ravelko {

using file_io_detail::report;

namespace {

bool writeAll(int fd, const ByteSet& bytes) {
  size_t done = 0;
  // write may take fewer bytes than asked, so the loop resumes at done; a zero return counts as
  // failure so the loop cannot spin.
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string_view pathSeparators() { return "/"; }

std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool tryReadWholeFile(const std::string& path, ByteSet* bytes) {
  bytes->clear();
  // O_NONBLOCK keeps open from hanging on a FIFO; fstat then refuses anything that is not a
  // regular file.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // A missing file, or a path through something that is not a folder, reads as no bytes and
  // succeeds.
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  while (ok) {
    unsigned char buffer[65536];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  close(fd);
  // Half a file must never pass for the whole of it: a caller may write it back.
  if (!ok) bytes->clear();
  return ok;
}

std::string replacementTarget(const std::string& path) {
  // As many links as the kernel itself would follow before calling it a loop.
  constexpr int kMaxLinks = 40;
  std::string current = path;
  // Using <= lets a chain of exactly 40 links resolve; meeting a 41st link returns empty.
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    // A failed lstat means nothing stands there: a dangling link's end is returned as the place to
    // write.
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    ssize_t n = readlink(current.c_str(), link.data(), link.size());
    // A result filling the whole buffer may be cut short, so it is refused.
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return {};
    link.resize(static_cast<size_t>(n));
    // A relative link resolves against the link's own folder: "/a/b/x" pointing to "../y" gives
    // "/a/b/../y".
    current = link.front() == '/' ? link : folderOf(current) + "/" + link;
  }
  return {};
}

ReplaceResult file_io_detail::replaceTarget(const std::string& target, const ByteSet& bytes) {
  // An existing file keeps its mode (a playlist made private stays private);
  // a new one gets the usual mode of a user's file rather than mkstemp's 0600.
  struct stat st {};
  mode_t mode;
  if (stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
    // No write bit at all is the user's "leave it", also for root, whom
    // access() lets write anything.
    const bool noWriteBit = (st.st_mode & 0222) == 0;
    if (noWriteBit || (access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM))) {
      report(target, "is read-only; left as it is");
      return ReplaceResult::readOnlyFile;
    }
  } else {
    // umask can only be read by setting it, so the old mask goes straight back; a mask of 022
    // gives mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::string temporary = target + ".XXXXXX";
  // The temporary file lies in the target's folder, so the rename stays within one file system.
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    const bool readOnly = error == EACCES || error == EPERM || error == EROFS;
    report(target, std::string("not updated: cannot write in its folder ") + folderOf(target) +
                       " (" + std::strerror(error) + ")");
    return readOnly ? ReplaceResult::readOnlyFolder : ReplaceResult::failed;
  }
  bool ok = fchmod(fd, mode) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
  // close is checked as well, since a write error can surface only there, and it runs even after a
  // failure so the descriptor is not leaked.
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    // errno is saved first because unlink may overwrite it.
    const int error = errno;
    unlink(temporary.c_str());
    report(target, std::string("not updated: ") + std::strerror(error));
    return ReplaceResult::failed;
  }
  int dir = open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);  // make the rename itself durable
    close(dir);
  }
  return ReplaceResult::replaced;
}

FileStamp stampOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino),
          static_cast<unsigned long long>(st.st_size),
          static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

bool entryExists(const std::string& path) {
  struct stat entry {};
  return lstat(path.c_str(), &entry) == 0;
}

bool hideFile(const std::string&) { return true; }

bool createFileWith(const std::string& path, const ByteSet& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes);
  ok = (close(fd) == 0) && ok;
  return ok;
}

}  // namespace ravelko
