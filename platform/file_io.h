// Whole-file reading and writing.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace ravelko {

// The characters that end a folder's name in a path, each one byte and
// never a GBK trail byte where it stands at a character's start: "/" on
// Linux, "\\/" on Windows.
std::string_view pathSeparators();

// The folder part of a file path: everything before its last '/', "/" for a
// file in the root, "." for a bare file name.
std::string folderOf(const std::string& path);

// Every byte of the file; an absent or unreadable file gives no bytes.
ByteSet readWholeFile(const std::string& path);

// Reads every byte of the file into *bytes. Returns false when the file exists
// but cannot be read in full (not a regular file, no permission, a read
// error); an absent file reads as no bytes and returns true. Lets a caller
// that rewrites a file refuse to overwrite content it could not see.
bool tryReadWholeFile(const std::string& path, ByteSet* bytes);

// Replaces the file's content with bytes so that a crash or a full disk at any
// moment leaves either the old content or the new one: the bytes go to a
// temporary file in the same folder, are flushed to disk, and the temporary
// file is renamed over the target. Returns false (and changes nothing) when
// any step fails. Same rules and reports as replaceFile.
bool replaceFileAtomically(const std::string& path, const ByteSet& bytes);

// Whether anything at all stands at path: a file, a folder, a link (also
// one that leads nowhere).
bool entryExists(const std::string& path);

// Gives the file the hidden attribute where the file system has one
// (Windows); a leading dot would change the name, so elsewhere it does
// nothing. Returns false when the attribute could not be set.
bool hideFile(const std::string& path);

// Creates a new file exclusively and writes the bytes in one piece. Returns
// false when the file exists or cannot be created or written.
bool createFileWith(const std::string& path, const ByteSet& bytes);

// Where a replacement of path writes: path itself, or, when path is a
// symbolic link, the file at the end of its chain of links, also when that
// file does not exist yet (a dangling link), so that the user's link stays
// and the content goes where it points. Empty when the chain cannot be
// followed (a loop, an unreadable link).
std::string replacementTarget(const std::string& path);

// What a replacement came to.
enum class ReplaceResult {
  replaced,
  unchanged,       // updateFile only: the change asked for nothing to be written
  readOnlyFile,    // the user took away write permission: the file is left alone
  readOnlyFolder,  // no new file can be made beside it, so it cannot be replaced
  busy,            // updateFile only: another process kept the lock
  unreadable,      // updateFile only: the file exists but cannot be read
  failed           // any other failure (full disk, dangling link to no folder ...)
};

// replaceFileAtomically that tells why it failed. Renaming would replace a
// file whatever its mode, so a file the user made read-only is refused here
// instead. Every failure is said on standard error with the file's name, since
// the caller shows nothing and a change that silently did not happen is worse.
ReplaceResult replaceFile(const std::string& path, const ByteSet& bytes);

// Identity and state of a file as stat(2) sees it through links: tells one
// version of a file from the next, a replacement being a new file.
struct FileStamp {
  bool exists = false;
  unsigned long long device = 0, inode = 0, size = 0;
  long long modifiedNs = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp stampOf(const std::string& path);

// A file as an update found it and as it left it.
struct UpdateStamps {
  FileStamp before, after;
};

// A read-modify-replace of the file at path under FileLock, so that two
// processes changing one file never lose each other's change: reads the
// whole file (absent reads as no bytes), hands it to change, and replaces the
// file with what change returns (nothing: the file is left as it is). The
// lock is waited for at most lockWait. *stamps, when given, receives the
// file's stamps as this call found it and left it, taken under the lock, so a
// watcher can tell this change from other processes' changes before and
// after it.
ReplaceResult updateFile(const std::string& path,
                         const std::function<std::optional<ByteSet>(const ByteSet&)>& change,
                         std::chrono::milliseconds lockWait, UpdateStamps* stamps = nullptr);

}  // namespace ravelko
