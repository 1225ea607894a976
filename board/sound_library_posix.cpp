// The sounds folder on a POSIX file system: descriptors, a rename that
// never replaces, and files told apart by device and inode.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "board/sound_library_files.h"

namespace ravelko {

namespace sound_library_detail {
namespace {

int descriptorOf(const OpenFile& file) { return static_cast<int>(file.get()); }

// Makes a rename in folder durable by fsyncing the folder itself. A folder that will not open is
// passed over, and a failed fsync is not reported.
void syncFolder(const std::string& folder) {
  OpenFile fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(descriptorOf(fd));
}

// Takes the part before the last '/': "/a/b/c.wav" gives "/a/b", "/c.wav" gives "/" (slash 0 keeps
// the root), and a bare "c.wav" gives ".".
std::string folderOfPath(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

int lastError() { return errno; }
int busyError() { return EWOULDBLOCK; }
int namesTakenError() { return EEXIST; }
int tooLargeError() { return EFBIG; }

// Sorts an errno into ImportError's groups: no room (EFBIG included, a file size limit), then no
// permission or a read-only mount. Any other number is other.
ImportError writeErrorOf(int errorNumber) {
  if (errorNumber == ENOSPC || errorNumber == EDQUOT || errorNumber == EFBIG)
    return ImportError::noSpace;
  if (errorNumber == EACCES || errorNumber == EPERM || errorNumber == EROFS)
    return ImportError::readOnlyFolder;
  return ImportError::other;
}

bool OpenFile::closeHandle(std::intptr_t handle) {
  return handle >= 0 && ::close(static_cast<int>(handle)) == 0;
}

OpenedSource openSource(const std::string& path) {
  OpenedSource source;
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
  OpenFile file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat st {};
  // fstat asks the open descriptor, not the path, so the type and size are those of the file that
  // will be read. errno comes from whichever of open or fstat failed, and notAFile leaves
  // errorNumber 0.
  if (file.get() < 0 || fstat(descriptorOf(file), &st) != 0) {
    source.error = ImportError::unreadable;
    source.errorNumber = errno;
  } else if (!S_ISREG(st.st_mode)) {
    source.error = ImportError::notAFile;
  } else {
    source.size = static_cast<std::uint64_t>(st.st_size);
    source.file = std::move(file);
  }
  return source;
}

// Restarts a read that a signal interrupted; any other failure returns -1 with errno left for
// lastError.
long long readSome(const OpenFile& file, unsigned char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = read(descriptorOf(file), buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Loops over partial writes (10 bytes asked, 4 written: the next write starts 4 bytes on with 6
// left) and retries EINTR. A write that takes nothing is reported as ENOSPC, so writeErrorOf reads
// it as noSpace.
bool writeAll(const OpenFile& file, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(descriptorOf(file), bytes, size);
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

// When fsync fails, the descriptor is not closed here; OpenFile's destructor closes it.
bool flushAndClose(OpenFile& file) { return fsync(descriptorOf(file)) == 0 && file.close(); }

// mkostemp fills in the six X inside *path and creates the file exclusively, so *path ends as the
// real name. A failure gives an OpenFile that is not valid.
OpenFile createTemporary(const std::string& folder, std::string* path) {
  *path = folder + "/.import-XXXXXX";
  return OpenFile(mkostemp(path->data(), O_CLOEXEC));
}

Placed placeWithoutReplacing(const std::string& from, const std::string& to) {
  bool moved = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
  if (!moved && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without the flag: a hard link fails on an existing name too.
    moved = link(from.c_str(), to.c_str()) == 0;
    if (moved) unlink(from.c_str());
  }
  if (moved) {
    // Only after a successful move is the folder synced, so that the new name survives a crash.
    syncFolder(folderOfPath(to));
    return Placed::placed;
  }
  return errno == EEXIST ? Placed::nameTaken : Placed::failed;
}

bool removeFile(const std::string& path) { return unlink(path.c_str()) == 0; }

void touch(const std::string& path) { utimensat(AT_FDCWD, path.c_str(), nullptr, 0); }

// stat follows links, so a link named in board.ini and the copy it points at share device and
// inode.
std::optional<FileIdentity> identityOf(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(st.st_dev),
                      static_cast<unsigned long long>(st.st_ino)};
}

std::vector<FolderFile> regularFilesIn(const std::string& folder,
                                       const std::function<bool(std::string_view)>& wanted) {
  std::vector<FolderFile> files;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return files;
  // The name filter runs before any stat. fstatat with AT_SYMLINK_NOFOLLOW sees a link itself, so
  // links, folders ("." and ".." among them) and entries removed meanwhile are all skipped.
  while (const dirent* entry = readdir(dir)) {
    if (!wanted(entry->d_name)) continue;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    files.push_back(
        {entry->d_name,
         {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)},
         st.st_mtime});
  }
  closedir(dir);
  return files;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace sound_library_detail

std::string importErrorText(int errorNumber) { return std::strerror(errorNumber); }

bool isAbsoluteSoundPath(std::string_view path) { return path.starts_with('/'); }

}  // namespace ravelko
