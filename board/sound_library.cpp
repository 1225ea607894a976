/*
 * Copies a host's sound file into the library folder under a name made from a hash of its content,
 * and removes copies that no longer serve. importCopy streams the source into a temporary file
 * while hashing it. placeCopy then, under a file lock named after the hash, moves the file to the
 * first free hash name or reuses an existing copy with the same bytes. removeUnused and
 * discardCopy share removeUnusedNamed, which, under a lock named after the folder, deletes files
 * with library names that are neither in use nor modified recently.
 */
#include "board/sound_library.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <string_view>
#include <utility>

#include "board/sound_library_files.h"
#include "platform/app_data.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"

namespace ravelko {

using namespace sound_library_detail;

namespace {

// Prefix of an import's temporary file; isLibraryName takes it followed by exactly six letters or
// digits as the library's own.
constexpr std::string_view kTemporaryPrefix = ".import-";
// A 64-bit hash written as zero-padded hex is always 16 digits.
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
    // Each byte is XORed in and then multiplied by the FNV prime, with the product wrapping modulo
    // 2^64.
    for (std::size_t i = 0; i < size; ++i) value_ = (value_ ^ bytes[i]) * 0x100000001B3ull;
  }
  std::string hex() const {
    char text[kHashDigits + 1];
    // Lower-case hex padded to 16 digits, the form isLibraryName expects.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value_));
    return text;
  }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// name in folder, joined by the platform's own separator.
std::string childPath(const std::string& folder, std::string_view name) {
  // With an empty name this gives the folder followed by a separator, the form used for the folder
  // lock and for makeFolderFor.
  return folder + pathSeparators().front() + std::string(name);
}

// The source's extension, lower case, with its dot; empty when it has none
// or one that is not a short run of letters and digits.
std::string extensionOf(const std::string& path) {
  // A dot counts only after the last separator, so "/a.b/c" has none. "Song.WAV" gives ".wav",
  // "x.tar.gz" gives ".gz", and "a.mp3!" gives an empty string.
  const std::size_t dot = path.rfind('.');
  const std::size_t separator = path.find_last_of(pathSeparators());
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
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
  // Removal keeps to these names, so other files a user puts in the folder are never deleted.
  if (name.starts_with(kTemporaryPrefix)) {
    const std::string_view rest = name.substr(kTemporaryPrefix.size());
    if (rest.size() != 6) return false;
    for (char c : rest) {
      if (!isAlphanumeric(c)) return false;
    }
    return true;
  }
  // Accepted examples are "0123456789abcdef", "0123456789abcdef-2" and "0123456789abcdef.wav".
  // Upper-case hex digits, or a bare '-' with no digits after it, are refused.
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
  // The extension follows extensionOf's rule: a dot, then 1 to kMaxExtension lower-case letters or
  // digits.
  if (!rest.starts_with('.') || rest.size() < 2 || rest.size() > kMaxExtension + 1) return false;
  for (char c : rest.substr(1)) {
    if (!isDigit(c) && !(c >= 'a' && c <= 'z')) return false;
  }
  return true;
}

// A failure carries no path.
ImportResult failure(ImportError error, int errorNumber) { return {{}, error, errorNumber}; }

// The sizes are compared first. Then each chunk read from the first file is matched by reading the
// same number of bytes from the second. When the first file ends, the second must end too. Any
// open or read error counts as different content.
bool sameContent(const std::string& a, const std::string& b) {
  const OpenedSource first = openSource(a);
  const OpenedSource second = openSource(b);
  if (first.error != ImportError::none || second.error != ImportError::none ||
      first.size != second.size) {
    return false;
  }
  static constexpr std::size_t kChunk = 65536;
  std::vector<unsigned char> x(kChunk), y(kChunk);
  for (;;) {
    const long long n = readSome(first.file, x.data(), kChunk);
    if (n < 0) return false;
    if (n == 0) return readSome(second.file, y.data(), 1) == 0;
    for (long long done = 0; done < n;) {
      const long long m =
          readSome(second.file, y.data() + done, static_cast<std::size_t>(n - done));
      if (m <= 0) return false;
      done += m;
    }
    if (!std::equal(x.begin(), x.begin() + n, y.begin())) return false;
  }
}

// Moves the finished temporary file to its name under the folder's lock, or
// reuses the copy of the same content; the temporary file goes either way.
ImportResult placeCopy(const std::string& folder, const std::string& temporary,
                       const std::string& base, const std::string& extension) {
  auto [outcome, lock] = FileLock::acquire(childPath(folder, base), kFolderLockWait);
  // If the lock is not taken within kFolderLockWait, the import fails and its temporary file is
  // removed.
  if (outcome == FileLock::Outcome::busy) {
    removeFile(temporary);
    return failure(ImportError::other, busyError());
  }
  for (int n = 0; n < kNamesTried; ++n) {
    // The names tried are the hash, then hash-1 up to hash-99, each followed by the source's
    // extension.
    const std::string name = base + (n == 0 ? "" : "-" + std::to_string(n)) + extension;
    const std::string copy = childPath(folder, name);
    const Placed placed = placeWithoutReplacing(temporary, copy);
    if (placed == Placed::placed) return {copy, ImportError::none, 0};
    if (placed == Placed::failed) {
      const int error = lastError();
      removeFile(temporary);
      return failure(writeErrorOf(error), error);
    }
    // The name is taken. Its file is reused only if its bytes match; otherwise the next suffix is
    // tried.
    if (sameContent(temporary, copy)) {
      removeFile(temporary);
      // Freshly used: a removeUnused that runs before board.ini names it spares it.
      touch(copy);
      return {copy, ImportError::none, 0};
    }
  }
  // All kNamesTried names are held by other content.
  removeFile(temporary);
  return failure(ImportError::other, namesTakenError());
}

}  // namespace

SoundLibrary::SoundLibrary(std::string folder, std::uint64_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

// Empty when there is no app-data folder. An empty folder makes importCopy fail and removal remove
// nothing.
std::string SoundLibrary::defaultFolder() {
  const std::string folder = appDataHomeFolder();
  return folder.empty() ? std::string() : childPath(folder, "sounds");
}

ImportResult SoundLibrary::importCopy(const std::string& source) const {
  if (folder_.empty()) return failure(ImportError::readOnlyFolder, 0);
  OpenedSource in = openSource(source);
  if (in.error != ImportError::none) return failure(in.error, in.errorNumber);
  // The size is checked before anything is written, and again while copying, in case the source
  // grows.
  if (in.size > maxBytes_) return failure(ImportError::tooLarge, tooLargeError());

  if (!makeFolderFor(childPath(folder_, ""))) {
    const int error = lastError();
    const ImportError meaning = writeErrorOf(error);
    // Only a lack of space keeps its own meaning; any other failure to make the folder is reported
    // as a read-only folder.
    return failure(meaning == ImportError::noSpace ? meaning : ImportError::readOnlyFolder, error);
  }
  std::string temporary;
  OpenFile out = createTemporary(folder_, &temporary);
  if (!out.valid()) {
    const int error = lastError();
    return failure(writeErrorOf(error), error);
  }
  // Closes and removes the temporary file so that a failed import leaves nothing behind.
  auto abandon = [&](ImportError error, int errorNumber) {
    out.close();
    removeFile(temporary);
    return failure(error, errorNumber);
  };
  ContentHash hash;
  std::uint64_t copied = 0;
  std::vector<unsigned char> buffer(1 << 16);
  for (;;) {
    const long long n = readSome(in.file, buffer.data(), buffer.size());
    if (n < 0) return abandon(ImportError::unreadable, lastError());
    if (n == 0) break;
    copied += static_cast<std::uint64_t>(n);
    if (copied > maxBytes_) return abandon(ImportError::tooLarge, tooLargeError());  // it grew
    hash.add(buffer.data(), static_cast<std::size_t>(n));
    if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
      const int error = lastError();
      return abandon(writeErrorOf(error), error);
    }
  }
  if (!flushAndClose(out)) {
    const int error = lastError();
    return abandon(writeErrorOf(error), error);
  }
  // The hash covers exactly the bytes copied; the extension comes from the source's path.
  return placeCopy(folder_, temporary, hash.hex(), extensionOf(source));
}

int SoundLibrary::removeUnused(const std::vector<std::string>& inUse,
                               std::chrono::seconds spareYoungerThan) const {
  // An empty name filter lets every library-named file be considered.
  return removeUnusedNamed(inUse, spareYoungerThan, {});
}

bool SoundLibrary::discardCopy(const std::string& copyPath,
                               const std::vector<std::string>& inUse) const {
  // Only a copy of this folder, named by its last part, whichever separator
  // spells the path.
  const std::size_t separator = copyPath.find_last_of(pathSeparators());
  if (separator == std::string::npos || separator + 1 == copyPath.size()) return false;
  // The folders are compared by identity, so another spelling of the same folder still matches.
  const auto copyFolder = identityOf(copyPath.substr(0, separator));
  const auto folder = identityOf(folder_);
  if (!copyFolder || !folder || *copyFolder != *folder) return false;
  // Age is ignored here (0 seconds). The result is true only when exactly this one file was
  // removed; a copy still in use is kept and gives false.
  return removeUnusedNamed(inUse, std::chrono::seconds(0), copyPath.substr(separator + 1)) == 1;
}

int SoundLibrary::removeUnusedNamed(const std::vector<std::string>& inUse,
                                    std::chrono::seconds spareYoungerThan,
                                    const std::string& only) const {
  if (folder_.empty()) return 0;
  auto [outcome, lock] = FileLock::acquire(childPath(folder_, ""), kFolderLockWait);
  // When the lock is busy, nothing is removed this time.
  if (outcome == FileLock::Outcome::busy) return 0;  // the next removal will do it
  std::set<FileIdentity> used;
  // In-use paths are compared by file identity, so a different spelling of a copy's path still
  // protects it. Paths whose identity cannot be read are skipped.
  for (const std::string& path : inUse) {
    if (const auto identity = identityOf(path)) used.insert(*identity);
  }
  // Files modified after this moment are spared. For example, 3600 seconds keeps anything changed
  // within the last hour, such as a copy that placeCopy has just reused and touched.
  const std::time_t spareFrom =
      std::time(nullptr) - static_cast<std::time_t>(spareYoungerThan.count());
  int removed = 0;
  const auto wanted = [&](std::string_view name) {
    return isLibraryName(name) && (only.empty() || name == only);
  };
  for (const FolderFile& file : regularFilesIn(folder_, wanted)) {
    if (used.contains(file.identity) || file.modified > spareFrom) continue;
    if (removeFile(childPath(folder_, file.name))) ++removed;
  }
  return removed;
}

// Every sound path in the board, in the map's cell order; two cells that share a copy list it
// twice.
std::vector<std::string> soundsInUse(const BoardCustomisation& board) {
  std::vector<std::string> sounds;
  for (const auto& [cell, values] : board) {
    if (values.sound) sounds.push_back(*values.sound);
  }
  return sounds;
}

bool soundIsPresent(const std::string& path) { return isRegularFile(path); }

}  // namespace ravelko
