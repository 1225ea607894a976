// The folder where the program keeps the state it carries from run to run.
#pragma once

#include <optional>
#include <string>

namespace ravelko {

// On Windows the folders below are the user's application-data folder
// (CSIDL_APPDATA, as SHGetSpecialFolderPathA gives it) and "Ravelko" in it;
// the XDG rules apply to Linux only.

// The folder of the playlist file music.ini: appDataFolder() on Linux, the
// application-data folder itself on Windows, where music.ini has always
// been. Empty when there is none.
std::string playlistFolder();

// The program's own folder in the user's XDG config home, as a UTF-8 path:
// $XDG_CONFIG_HOME/ravelko when that variable holds an absolute path, else
// $HOME/.config/ravelko, taking the home folder from the password database
// when HOME is unset, empty or relative. Empty when there is no home folder at
// all: a relative folder would be taken from the current folder, which is the
// program's own, and the program never writes there. Read afresh on every
// call; the folder is not created.
std::string appDataFolder();

// appDataFolder's rule on given values (nullptr: unset; passwordHome: the
// password database's home folder, if there is an entry).
std::string appDataFolderFrom(const char* configHome, const char* home,
                              const std::optional<std::string>& passwordHome);

// The program's own folder in the user's XDG data home, where it keeps the
// host's files (the copies of their sounds): $XDG_DATA_HOME/ravelko when that
// variable holds an absolute path, else $HOME/.local/share/ravelko, with the
// home folder found as appDataFolder finds it. Empty when there is none.
std::string appDataHomeFolder();

// appDataHomeFolder's rule on given values, as appDataFolderFrom.
std::string appDataHomeFolderFrom(const char* dataHome, const char* home,
                                  const std::optional<std::string>& passwordHome);

// Makes the folder of the file at path, with any missing parents, private to
// the user (0700) as configuration folders are. Returns true when the folder
// exists afterwards.
bool makeFolderFor(const std::string& path);

}  // namespace ravelko
