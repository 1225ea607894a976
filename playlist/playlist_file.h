// PlaylistFile: the host's own playlist, kept in "music.ini" as one line per
// entry (name '=' full path) in the section "音乐", GBK text with CR LF lines.
//
// Nothing is held in memory: every call goes to the file afresh. Both writes
// replace the file atomically, so a crash or a full disk leaves the old
// playlist or the new one, never a part of it; a write that fails leaves the
// file as it was and says why on standard error. Each write is a
// read-modify-replace under an advisory lock (see updateFile), so two
// processes that share the file never undo each other's change.
//
// Names compare byte for byte, letter case and blanks included: they are file
// names, and on this system "Song.mp3", "song.mp3" and " Song.mp3" are three
// files. Every file that earlier versions wrote holds one line per name and
// lists each name exactly as it stands, so such files read as before.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/text.h"

namespace ravelko {

class PlaylistFile {
 public:
  // iniPath: the playlist file as a UTF-8 file-system path; its folder is
  // made when a write needs it. An empty iniPath (there is no home folder)
  // is a playlist that reads as empty and stores nothing.
  explicit PlaylistFile(std::string iniPath);

  // Where the program keeps its playlist: "music.ini" in playlistFolder(), or
  // empty when there is no such folder.
  static std::string defaultPath();

  // The entry name for a path: the file name (after the last '/', or '\' or
  // '/' on Windows) without its
  // extension (from its last '.'), or the whole file name when that leaves
  // nothing (no extension, or a name like ".mp3"); so "/music/Live.Set.mp3"
  // gives "Live.Set" and "/music/Old.Files/Track" gives "Track". An '=' of the
  // file name becomes the full-width '＝' (GBK A3 BD), since a name ends at
  // its line's first '='. Empty only when the path ends in '/'.
  static Text nameFromPath(const Text& path);

  // Whether name and path can stand in one entry line and be read back as
  // that entry: a non-empty name without '=', no zero byte or CR LF, neither
  // ending in a lone lead byte that would swallow the '=' or the CR, and a
  // path that fits pathOf's buffer.
  static bool canStore(const Text& name, const Text& path);

  // The names in the file's lines, in file order, whatever section a line
  // stands in. A line split at '=' gives its first piece as a name when it
  // has two pieces or more (exactly two when exactPairsOnly); an empty last
  // piece does not count, so "name=" gives nothing and "=path" gives "".
  std::vector<Text> loadNames(bool exactPairsOnly = false) const;

  // Stores path under name: an entry of the same name gets the new line in
  // its place, else the entry goes at the end of the section. Returns true
  // when the file holds the entry afterwards. Stores nothing and returns
  // false when !canStore(name, path) or the write fails. *stamps, when
  // given, receives the file's stamps as this call found and left it.
  bool add(const Text& name, const Text& path, UpdateStamps* stamps = nullptr) const;

  // The path stored for name, at most 10239 bytes; empty when there is none.
  Text pathOf(const Text& name) const;

  // Deletes every line that is exactly name '=' pathOf(name) CR LF and
  // rewrites the file even when none matched (creating an empty one when it
  // is missing). An empty name leaves the file untouched, and so does a file
  // that exists but cannot be read. Returns true when the file was written.
  bool remove(const Text& name, UpdateStamps* stamps = nullptr) const;

  const std::string& iniPath() const { return iniPath_; }

  // Longest a write waits for another process's write to the same file.
  static constexpr std::chrono::milliseconds kLockWait{1000};

 private:
  std::string iniPath_;
};

}  // namespace ravelko
