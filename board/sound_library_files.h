// What sound_library.cpp needs from each platform's file system
// (sound_library_posix.cpp, sound_library_win32.cpp). Not for other callers.
//
// Error numbers are the platform's own: errno on Linux, a Win32 error code
// (GetLastError) on Windows. Paths are UTF-8.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/sound_library.h"

namespace ravelko::sound_library_detail {

// The error number of the last call below that failed.
int lastError();

// The error numbers the shared flow gives itself: the folder's lock was
// held too long, every name for a content was taken, a source grew past the
// limit.
int busyError();
int namesTakenError();
int tooLargeError();

// What a failed write into the folder (or a failure to make it) means.
ImportError writeErrorOf(int errorNumber);

// An open file (a descriptor or a handle), closed at the end of its scope.
class OpenFile {
 public:
  static constexpr std::intptr_t kNone = -1;
  OpenFile() = default;
  explicit OpenFile(std::intptr_t handle) : handle_(handle) {}
  OpenFile(OpenFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  OpenFile& operator=(OpenFile&& other) noexcept {
    if (this != &other) {
      if (valid()) closeHandle(handle_);
      handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (valid()) closeHandle(handle_);
  }
  bool valid() const { return handle_ != kNone; }
  std::intptr_t get() const { return handle_; }
  // Closes now, for the error a close reports (a delayed write error).
  bool close() { return closeHandle(std::exchange(handle_, kNone)); }

 private:
  static bool closeHandle(std::intptr_t handle);
  std::intptr_t handle_ = kNone;
};

// A source opened for reading, or why it was not: notAFile (a folder, pipe,
// device or socket, refused without blocking) or unreadable.
struct OpenedSource {
  OpenFile file;
  std::uint64_t size = 0;
  ImportError error = ImportError::none;
  int errorNumber = 0;
};
OpenedSource openSource(const std::string& path);

// Reads up to size bytes: how many, 0 at the end, -1 on an error.
long long readSome(const OpenFile& file, unsigned char* buffer, std::size_t size);

// Writes every byte; false on an error (a full disk among them).
bool writeAll(const OpenFile& file, const unsigned char* bytes, std::size_t size);

// Flushes the file to the disk and closes it; false when either failed.
bool flushAndClose(OpenFile& file);

// Creates a new file of a unique name ".import-" + six letters or digits in
// folder, private to the user; *path receives its path.
OpenFile createTemporary(const std::string& folder, std::string* path);

// What placing a finished copy under its name came to.
enum class Placed { placed, nameTaken, failed };

// Moves from to to, durably, unless something stands at to already.
Placed placeWithoutReplacing(const std::string& from, const std::string& to);

bool removeFile(const std::string& path);

// Sets the file's modification time to now.
void touch(const std::string& path);

// A file's identity through any spelling of its path and any link.
struct FileIdentity {
  unsigned long long volume = 0, file = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> identityOf(const std::string& path);

// A regular file (not a link, not a folder) in a folder.
struct FolderFile {
  std::string name;
  FileIdentity identity;
  std::time_t modified = 0;
};
// The regular files of folder whose names pass wanted; none when the
// folder cannot be read.
std::vector<FolderFile> regularFilesIn(const std::string& folder,
                                       const std::function<bool(std::string_view)>& wanted);

// Whether a regular file (not a folder) stands at path.
bool isRegularFile(const std::string& path);

}  // namespace ravelko::sound_library_detail
