// RunDirectory: the folder of the program's executable.
#pragma once

#include "platform/text.h"

namespace ravelko {

// The executable's folder as Text, with no trailing separator; empty for a
// program that lies in "/". Found once, at the process's set-up, from
// /proc/self/exe.
Text runDirectory();

// The same folder as a UTF-8 path for the file system ("/" for the root).
std::string runDirectoryPath();

// Makes RunDirectory the process's current directory, whatever it was.
void enterRunDirectory();

}  // namespace ravelko
