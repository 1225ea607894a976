#include <windows.h>

#include <string>

#include "platform/run_directory_platform.h"
#include "platform/wide_text.h"

namespace ravelko::run_directory_detail {

std::string readExecutableFolder() {
  // Long paths are allowed: the buffer grows until the whole name fits.
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return {};
    if (n < name.size()) {
      name.resize(n);
      break;
    }
    name.resize(name.size() * 2);
  }
  const size_t separator = name.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::string() : utf8FromWide(name.substr(0, separator));
}

std::string usableFolderPath(const std::string& folder) {
  // "C:" alone names the drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') return folder + "\\";
  return folder.empty() ? std::string("\\") : folder;
}

void enterFolder(const std::string& path) { SetCurrentDirectoryW(wideFromUtf8(path).c_str()); }

}  // namespace ravelko::run_directory_detail
