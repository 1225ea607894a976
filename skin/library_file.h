// The skinning library's file and module as each platform reaches them: the
// installer's only platform-specific steps.
#pragma once

#include <string>

namespace ravelko {

// Joins RunDirectory and the library's file name.
extern const char kLibraryPathSeparator[];

// Whether any entry of that name is there: a file of any content, a folder,
// a link (also one that leads nowhere). path: UTF-8.
bool libraryEntryExists(const std::string& path);

// Makes the file's attributes "hidden" and nothing else, where the file
// system has such an attribute; the outcome is not examined.
void hideLibraryFile(const std::string& path);

// The address of the export in a loaded module, or null.
void* libraryExport(void* module, const char* name);

}  // namespace ravelko
