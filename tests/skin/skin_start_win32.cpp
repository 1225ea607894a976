// Starts like the Windows program up to its skin, in the run folder named on
// the command line and with the real fatal error (the box, then exit code
// -1). Once past it, says "applied".
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/fatal_error.h"
#include "platform/wide_text.h"
#include "skin/skin_installer.h"

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count != 2) return 2;
  const std::string folder = ravelko::utf8FromWide(argv[1]);
  LocalFree(argv);
  ravelko::SkinInstaller installer(
      [folder] { return ravelko::textFromUtf8(folder); },
      [](const ravelko::Text& message) { ravelko::fatalError(message); });
  installer.installAndApply(10);
  std::printf("applied\n");
  std::fflush(stdout);
  // As the exit sequence does: the library goes before the process does.
  ravelko::releaseExternalLibraries();
  return 0;
}
