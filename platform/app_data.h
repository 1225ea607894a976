// The folder where the program keeps the state it carries from run to run.
#pragma once

#include <string>

namespace ravelko {

// The program's own folder in the user's XDG config home, as a UTF-8 path:
// $XDG_CONFIG_HOME/ravelko when that variable holds an absolute path, else
// $HOME/.config/ravelko (the home folder from the password database when HOME
// is unset or empty). Read afresh on every call; the folder is not created.
std::string appDataFolder();

// Makes the folder of the file at path, with any missing parents, private to
// the user (0700) as configuration folders are. Returns true when the folder
// exists afterwards.
bool makeFolderFor(const std::string& path);

}  // namespace ravelko
