/*
 * Counts this process's threads from a system-wide thread snapshot, and makes a named pipe whose
 * server end is kept in held_, plus a folder named as an .mp3, listing both with the NUL and
 * CONIN$ devices. The destructor closes the server end; the folder stays.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <stdexcept>

#include "platform/wide_text.h"
#include "tests/audio/test_platform.h"

namespace ravelko::testing {

int threadCount() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  const DWORD process = GetCurrentProcessId();
  int count = 0;
  THREADENTRY32 entry{};
  // Thread32First needs dwSize set before it is called.
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // The snapshot lists every process's threads, so only those owned by this process count.
    count += entry.th32OwnerProcessID == process;
  }
  CloseHandle(snapshot);
  return count;
}

NoClipPaths::NoClipPaths(const std::filesystem::path& folder) {
  // A pipe whose server end is held here and never written: a reader of
  // its client end would wait for ever.
  const std::wstring pipe = L"\\\\.\\pipe\\ravelko-clip-" + std::to_wstring(GetCurrentProcessId());
  // The process id in the name keeps each test process's pipe apart; one instance, outbound only,
  // with no buffers.
  HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0,
                                   nullptr);
  const std::filesystem::path dir = folder / "folder.mp3";
  // create_directory returns false when the folder already exists, so a leftover folder makes this
  // throw; the server handle is closed first, before the throw.
  if (server == INVALID_HANDLE_VALUE || !std::filesystem::create_directory(dir)) {
    if (server != INVALID_HANDLE_VALUE) CloseHandle(server);
    throw std::runtime_error("cannot make the paths that are no files");
  }
  held_ = server;
  paths_ = {utf8FromWide(pipe), utf8FromWide(dir.wstring()), "NUL", "CONIN$"};
}

NoClipPaths::~NoClipPaths() {
  if (held_ != nullptr) CloseHandle(static_cast<HANDLE>(held_));
}

}  // namespace ravelko::testing
