#include <io.h>
#include <windows.h>

#include <fcntl.h>

#include <algorithm>

#include "audio/decode/clip_file.h"
#include "audio/decode/file_call.h"
#include "platform/wide_text.h"

namespace ravelko {

std::unique_ptr<ClipFile> ClipFile::open(const std::string& path, FileCallWatch& watch) {
  const std::wstring name = wideFromUtf8(path);
  InFileCall inCall(watch);
  // Others may go on writing, renaming or deleting the file while it plays.
  // A folder does not open without backup semantics, and a pipe or a device
  // is refused below, so no read waits on a writer.
  HANDLE file = CreateFileW(name.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  if (GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) || size.QuadPart < 0) {
    CloseHandle(file);
    return nullptr;
  }
  // The handle as a C runtime descriptor, so the clip keeps one int as on
  // Linux; closing the descriptor closes the handle.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(file);
    return nullptr;
  }
  try {
    return std::unique_ptr<ClipFile>(new ClipFile(fd, static_cast<std::uint64_t>(size.QuadPart), watch));
  } catch (...) {
    _close(fd);
    throw;
  }
}

ClipFile::~ClipFile() {
  InFileCall inCall(watch_);
  _close(fd_);
}

std::size_t ClipFile::readAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  HANDLE file = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
  std::size_t done = 0;
  InFileCall inCall(watch_);
  while (done < count && offset + done < size_) {
    const std::uint64_t at = offset + done;
    // A positioned read, like pread: the handle's own position is not used,
    // so no read depends on another.
    OVERLAPPED where{};
    where.Offset = static_cast<DWORD>(at);
    where.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!ReadFile(file, into + done, chunk, &got, &where) || got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace ravelko
