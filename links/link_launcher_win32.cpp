// The links through the Windows shell.
#include "links/link_launcher.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/encoding.h"

namespace ravelko {

// The link reaches ShellExecuteA as its bytes: the program's links are ASCII,
// which every ANSI code page reads alike.
void openWithDesktop(const std::string& link) {
  // An open browser window of that title becomes the shell's owner window.
  HWND owner = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
  ShellExecuteA(owner, "open", link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void LinkLauncher::open(const Text& target) const {
  if (opener_) opener_(utf8FromText(target));
}

}  // namespace ravelko
