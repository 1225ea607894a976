#include "platform/app_data.h"

namespace ravelko {
namespace {

bool isAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The program's folder under an XDG base folder: xdgValue (the variable's
// value) when it is absolute, else homeDefault under the home folder.
std::string xdgFolderFrom(const char* xdgValue, const char* homeDefault, const char* home,
                          const std::optional<std::string>& passwordHome) {
  // The XDG rules say a relative value is invalid and is to be ignored.
  if (isAbsolute(xdgValue)) return std::string(xdgValue) + "/ravelko";
  if (isAbsolute(home)) return std::string(home) + homeDefault + "/ravelko";
  if (passwordHome && isAbsolute(passwordHome->c_str()))
    return *passwordHome + homeDefault + "/ravelko";
  return {};
}

}  // namespace

std::string appDataFolderFrom(const char* configHome, const char* home,
                              const std::optional<std::string>& passwordHome) {
  return xdgFolderFrom(configHome, "/.config", home, passwordHome);
}

std::string appDataHomeFolderFrom(const char* dataHome, const char* home,
                                  const std::optional<std::string>& passwordHome) {
  return xdgFolderFrom(dataHome, "/.local/share", home, passwordHome);
}

}  // namespace ravelko
