#include <windows.h>
#include <shlobj.h>

#include <string>

#include "platform/app_data.h"
#include "platform/file_io.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

// The user's application-data folder as a UTF-8 path, asked afresh.
// SHGetSpecialFolderPathA gives it in the system's ANSI code page; where that
// code page cannot spell it (a user name outside it), the wide call gives the
// same folder whole.
std::string applicationDataFolder() {
  char ansi[MAX_PATH] = {};
  wchar_t wide[MAX_PATH] = {};
  const bool haveAnsi = SHGetSpecialFolderPathA(nullptr, ansi, CSIDL_APPDATA, FALSE) != FALSE;
  const bool haveWide = SHGetSpecialFolderPathW(nullptr, wide, CSIDL_APPDATA, FALSE) != FALSE;
  if (haveAnsi) {
    const std::string fromAnsi = utf8FromWide(strictWideFrom(ansi, CP_ACP).value_or(L""));
    if (!fromAnsi.empty() && (!haveWide || fromAnsi == utf8FromWide(wide))) return fromAnsi;
  }
  return haveWide ? utf8FromWide(wide) : std::string();
}

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// folder + one separator + name, whether or not folder ends in one.
std::string join(const std::string& folder, const char* name) {
  if (folder.empty()) return {};
  return folder + (isSeparator(folder.back()) ? "" : "\\") + name;
}

bool isFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(wideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::string playlistFolder() {
  std::string folder = applicationDataFolder();
  // Joined to "\music.ini" by the caller: no separator at its end.
  while (folder.size() > 3 && isSeparator(folder.back())) folder.pop_back();
  return folder;
}

std::string appDataFolder() { return join(applicationDataFolder(), "Ravelko"); }

std::string appDataHomeFolder() { return appDataFolder(); }

bool makeFolderFor(const std::string& path) {
  const std::size_t separator = path.find_last_of(pathSeparators());
  if (separator == std::string::npos) return true;  // the current folder
  const std::string folder = path.substr(0, separator);
  if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) return true;  // a root
  // Each level from the top down; a level that cannot be made (a drive, a
  // network share's name) is passed over, and the answer is whether the
  // folder itself is there at the end.
  for (std::size_t at = 0; at != std::string::npos;) {
    at = folder.find_first_of("/\\", at + 1);
    const std::string level = folder.substr(0, at);
    if (level.empty() || level.back() == ':' || isSeparator(level.back())) continue;
    CreateDirectoryW(wideFromUtf8(level).c_str(), nullptr);
  }
  return isFolder(folder);
}

}  // namespace ravelko
