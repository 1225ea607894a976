#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/fatal_error.h"

namespace ravelko {

void fatalError(const Text& message) {
  const Text text = fatalErrorText(message);
  // The text's own CR LF, byte for byte as on Linux: a text-mode stream
  // would write each as CR CR LF.
  std::fflush(stderr);
  _setmode(_fileno(stderr), _O_BINARY);
  std::fputs(utf8FromText(text).c_str(), stderr);
  std::fflush(stderr);

  // The ANSI box with no owner, as the program has always shown it: its
  // text is GBK, which a Chinese system's code page reads as it is.
  MessageBoxA(nullptr, text.c_str(), textFromUtf8("错误").c_str(), MB_OK | MB_ICONHAND);

  releaseExternalLibraries();
  // No destructors: the window and the player may be half-built here.
  ExitProcess(static_cast<UINT>(-1));
}

}  // namespace ravelko
