// SoundLibrary: the host's sounds, copied into a folder of the program's own
// ($XDG_DATA_HOME/ravelko/sounds on Linux, %APPDATA%\Ravelko\sounds on
// Windows), so that moving or deleting an original changes nothing on the
// board.
//
// A copy is named after its content (a hash, then the original's extension),
// so the same file imported twice is one copy. It is written to a temporary
// file in the same folder, flushed, and renamed into place: a full disk, a
// failed read or a crash leaves no half copy under a copy's name, and a
// failed import removes its temporary file. Only files of those two name
// forms are ever removed, and only by removeUnused.
//
// Threads: every call waits on the file system (an import reads and writes
// a whole file), so none belongs on the GUI thread. Calls are safe from any
// thread and from several processes at once: the final step of an import and
// removeUnused hold an advisory lock on the folder.
//
// Paths are UTF-8 (on Windows they go to the W functions as UTF-16, and may
// be spelt with '/' or '\\'). The file-system work is each platform's own
// (sound_library_posix.cpp, sound_library_win32.cpp).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board/cell_customisation.h"

namespace ravelko {

enum class ImportError {
  none,
  notAFile,        // the source is a folder, FIFO or pipe, device or socket: not read
  tooLarge,        // the source is larger than the library's limit
  unreadable,      // the source cannot be opened or read
  readOnlyFolder,  // the sounds folder cannot be made or written
  noSpace,         // the disk, the host's quota or their file size limit is full
  other            // any other failure; errorNumber says which
};

struct ImportResult {
  std::string copyPath;  // the copy's absolute path, when error is none
  ImportError error = ImportError::none;
  // What ended the import, or 0: an errno on Linux, a Win32 error code
  // (GetLastError) on Windows. importErrorText says it in words.
  int errorNumber = 0;
  bool ok() const { return error == ImportError::none; }
};

class SoundLibrary {
 public:
  // folder: where the copies go, an absolute UTF-8 path, made (private to the
  // user) when the first import needs it. Empty (no home folder): every
  // import fails with readOnlyFolder. maxBytes: the largest source taken.
  explicit SoundLibrary(std::string folder, std::uint64_t maxBytes = kDefaultMaxBytes);

  // "sounds" in appDataHomeFolder(), joined with the platform's separator,
  // or empty when there is no such folder.
  static std::string defaultFolder();

  // Copies source into the folder, or finds the copy made of the same content
  // before. Never blocks on a source that is not a regular file. Says nothing:
  // the caller tells the host.
  ImportResult importCopy(const std::string& source) const;

  // Removes every copy (and every temporary file a killed import left) that
  // is not one of inUse, unless it was made or imported again within
  // spareYoungerThan: a copy just imported and not yet written into
  // board.ini, by this process or another, is spared. A copy counts as in use
  // when it is the same file as a path of inUse, whatever the path's
  // spelling. Returns how many files went.
  int removeUnused(const std::vector<std::string>& inUse,
                   std::chrono::seconds spareYoungerThan = kFreshCopyGrace) const;

  // Removes the one copy an import just gave, unless it is one of inUse:
  // for an import whose board.ini write then failed, so the folder is left
  // as it was. Returns whether it went.
  bool discardCopy(const std::string& copyPath, const std::vector<std::string>& inUse) const;

  const std::string& folder() const { return folder_; }

  static constexpr std::uint64_t kDefaultMaxBytes = 100ull * 1024 * 1024;
  static constexpr std::chrono::seconds kFreshCopyGrace{3600};

 private:
  // removeUnused's work, on the files whose names pass only (all when empty).
  int removeUnusedNamed(const std::vector<std::string>& inUse,
                        std::chrono::seconds spareYoungerThan, const std::string& only) const;

  std::string folder_;
  std::uint64_t maxBytes_;
};

// The system's own words (UTF-8) for an ImportResult's errorNumber.
std::string importErrorText(int errorNumber);

// Whether path names a file without reference to a current folder, as
// board.ini's sounds must: from '/' on Linux; on Windows also from a drive
// ("C:\\" or "C:/") or a share ("\\\\server\\share"), with either separator.
bool isAbsoluteSoundPath(std::string_view path);

// The copies a board plays, for removeUnused.
std::vector<std::string> soundsInUse(const BoardCustomisation& board);

// Whether a board's sound is still there to play (a regular file); a cell
// whose sound is not falls back to its shipped clip, marked.
bool soundIsPresent(const std::string& path);

}  // namespace ravelko
