// PlaylistFile: the host's own playlist, kept in "music.ini" as one line per
// entry (name '=' full path) in the section "音乐", GBK text with CR LF lines.
//
// Nothing is held in memory: every call goes to the file afresh, and no call
// reports failure. Both writes replace the file atomically, so a crash or a
// full disk leaves the old playlist or the new one, never a part of it; a
// write that fails leaves the file as it was. Call from one thread at a time;
// another process's change made between remove's read and its write is lost.
#pragma once

#include <string>
#include <vector>

#include "platform/text.h"

namespace ravelko {

class PlaylistFile {
 public:
  // iniPath: the playlist file as a UTF-8 file-system path; its folder is
  // made when a write needs it.
  explicit PlaylistFile(std::string iniPath);

  // Where the program keeps its playlist: "music.ini" in appDataFolder().
  static std::string defaultPath();

  // The entry name for a path: the text between the last '/' and the last '.'
  // ("/music/Live.Set.mp3" gives "Live.Set"); empty when the path has no dot
  // or nothing stands between the two.
  static Text nameFromPath(const Text& path);

  // The names in the file's lines, in file order, whatever section a line
  // stands in. A line split at '=' gives its first piece as a name when it
  // has two pieces or more (exactly two when exactPairsOnly); an empty last
  // piece does not count, so "name=" gives nothing and "=path" gives "".
  std::vector<Text> loadNames(bool exactPairsOnly = false) const;

  // Stores path under name: an entry of the same name, letter case aside,
  // gets the new line in its place, else the entry goes at the end of the
  // section. A name with nothing but blanks (bytes 1 to 32) stores nothing,
  // since no look-up or removal could ever reach it.
  void add(const Text& name, const Text& path) const;

  // The path stored for name (letter case aside, leading blanks of the name
  // skipped), at most 10239 bytes; empty when there is none.
  Text pathOf(const Text& name) const;

  // Deletes every line that is exactly name '=' pathOf(name) CR LF, letter
  // case included, and rewrites the file even when none matched (creating an
  // empty one when it is missing). An empty name leaves the file untouched,
  // and so does a file that exists but cannot be read.
  void remove(const Text& name) const;

  const std::string& iniPath() const { return iniPath_; }

 private:
  std::string iniPath_;
};

}  // namespace ravelko
