// The sounds folder on Windows: W functions on UTF-16 paths, a move that
// never replaces, and files told apart by volume serial number and file
// index.
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "board/sound_library_files.h"
#include "platform/wide_text.h"

namespace ravelko {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

namespace sound_library_detail {
namespace {

// Others may read, rename or delete a source while it is copied, as they
// may on Linux: an import never holds up the host's own programs.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE handleOf(const OpenFile& file) { return reinterpret_cast<HANDLE>(file.get()); }
std::intptr_t heldHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// Whether path, made full the way the system resolves it before any open,
// lies in the device namespace: a pipe (\\.\pipe\...), a device named
// outright (\\.\COM1) or by its DOS name ("CON", "nul.wav", which resolve
// to \\.\CON and \\.\nul). None is a regular file to import, and even
// asking a pipe for its attributes would take one of its server's
// instances. Resolving the name is lexical: nothing is opened.
bool isInDeviceNamespace(const std::wstring& path) {
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return false;
  std::wstring full(size, L'\0');
  const DWORD n = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (n == 0 || n >= size) return false;
  full.resize(n);
  return full.starts_with(L"\\\\.\\");
}

// An open of path that reads nothing: for its identity. Folders open too
// (FILE_FLAG_BACKUP_SEMANTICS); the device namespace does not (a path from
// board.ini may name a pipe).
OpenFile openForInformation(const std::string& path) {
  const std::wstring wide = wideFromUtf8(path);
  if (isInDeviceNamespace(wide)) return OpenFile();
  return OpenFile(heldHandle(CreateFileW(wide.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_FLAG_BACKUP_SEMANTICS, nullptr)));
}

std::optional<FileIdentity> identityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{
      info.dwVolumeSerialNumber,
      (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// A FILETIME (100 ns since 1601) as seconds since 1970.
std::time_t unixSecondsOf(const FILETIME& time) {
  const unsigned long long ticks =
      (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr unsigned long long kTicksTo1970 = 116444736000000000ull;
  return ticks < kTicksTo1970 ? 0 : static_cast<std::time_t>((ticks - kTicksTo1970) / 10000000ull);
}

// Six letters or digits that no other import is likely to pick at the same
// moment: the process, a count and the clock, mixed.
std::string uniqueSuffix() {
  static std::atomic<unsigned> count{0};
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  LARGE_INTEGER clock{};
  QueryPerformanceCounter(&clock);
  unsigned long long mixed = (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
                             static_cast<unsigned long long>(clock.QuadPart) ^
                             (static_cast<unsigned long long>(count++) * 0x9E3779B97F4A7C15ull);
  mixed *= 0xFF51AFD7ED558CCDull;
  mixed ^= mixed >> 33;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kDigits[mixed % 62];
    mixed /= 62;
  }
  return suffix;
}

}  // namespace

int lastError() { return static_cast<int>(GetLastError()); }
int busyError() { return ERROR_BUSY; }
int namesTakenError() { return ERROR_FILE_EXISTS; }
int tooLargeError() { return ERROR_FILE_TOO_LARGE; }

ImportError writeErrorOf(int errorNumber) {
  switch (static_cast<DWORD>(errorNumber)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return ImportError::noSpace;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
      return ImportError::readOnlyFolder;
    default:
      return ImportError::other;
  }
}

bool OpenFile::closeHandle(std::intptr_t handle) {
  return handle != kNone && CloseHandle(reinterpret_cast<HANDLE>(handle)) != 0;
}

OpenedSource openSource(const std::string& path) {
  OpenedSource source;
  const std::wstring wide = wideFromUtf8(path);
  if (isInDeviceNamespace(wide)) {
    source.error = ImportError::notAFile;
    return source;
  }
  // A folder opens only with backup semantics, as unreadable: told apart first.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    source.error = ImportError::notAFile;
    return source;
  }
  OpenFile file(heldHandle(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr)));
  if (!file.valid()) {
    source.error = ImportError::unreadable;
    source.errorNumber = lastError();
    return source;
  }
  // A device (CON, NUL, COM1) or a pipe opens like a file: only a disk file
  // is read, as a device's read may wait for ever.
  LARGE_INTEGER size{};
  if (GetFileType(handleOf(file)) != FILE_TYPE_DISK) {
    source.error = ImportError::notAFile;
  } else if (!GetFileSizeEx(handleOf(file), &size)) {
    source.error = ImportError::unreadable;
    source.errorNumber = lastError();
  } else {
    source.size = static_cast<std::uint64_t>(size.QuadPart);
    source.file = std::move(file);
  }
  return source;
}

long long readSome(const OpenFile& file, unsigned char* buffer, std::size_t size) {
  DWORD n = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
  if (!ReadFile(handleOf(file), buffer, chunk, &n, nullptr)) return -1;
  return n;
}

bool writeAll(const OpenFile& file, const unsigned char* bytes, std::size_t size) {
  while (size > 0) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(handleOf(file), bytes, chunk, &written, nullptr)) return false;
    if (written == 0) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

bool flushAndClose(OpenFile& file) { return FlushFileBuffers(handleOf(file)) && file.close(); }

OpenFile createTemporary(const std::string& folder, std::string* path) {
  // A name another import took in the meantime is passed over for the next.
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    *path = folder + "\\.import-" + uniqueSuffix();
    HANDLE handle =
        CreateFileW(wideFromUtf8(*path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return OpenFile(heldHandle(handle));
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return OpenFile();
}

Placed placeWithoutReplacing(const std::string& from, const std::string& to) {
  if (MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(), MOVEFILE_WRITE_THROUGH))
    return Placed::placed;
  const DWORD error = GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Placed::nameTaken
                                                                     : Placed::failed;
}

bool removeFile(const std::string& path) { return DeleteFileW(wideFromUtf8(path).c_str()) != 0; }

void touch(const std::string& path) {
  OpenFile file(heldHandle(CreateFileW(wideFromUtf8(path).c_str(), FILE_WRITE_ATTRIBUTES, kShareAll,
                                       nullptr, OPEN_EXISTING, 0, nullptr)));
  if (!file.valid()) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  SetFileTime(handleOf(file), nullptr, nullptr, &now);
}

std::optional<FileIdentity> identityOf(const std::string& path) {
  const OpenFile file = openForInformation(path);
  if (!file.valid()) return std::nullopt;
  return identityOfHandle(handleOf(file));
}

std::vector<FolderFile> regularFilesIn(const std::string& folder,
                                       const std::function<bool(std::string_view)>& wanted) {
  std::vector<FolderFile> files;
  WIN32_FIND_DATAW found{};
  const std::wstring pattern = wideFromUtf8(folder) + L"\\*";
  HANDLE search =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    const std::string name = utf8FromWide(found.cFileName);
    // A link is not followed: its target is no copy of the library's.
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0 ||
        !wanted(name)) {
      continue;
    }
    const OpenFile file = openForInformation(folder + "\\" + name);
    const auto identity = file.valid() ? identityOfHandle(handleOf(file)) : std::nullopt;
    if (identity) files.push_back({name, *identity, unixSecondsOf(found.ftLastWriteTime)});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return files;
}

bool isRegularFile(const std::string& path) {
  const std::wstring wide = wideFromUtf8(path);
  if (isInDeviceNamespace(wide)) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
}

}  // namespace sound_library_detail

bool isAbsoluteSoundPath(std::string_view path) {
  if (!path.empty() && isSeparator(path[0])) return true;
  const bool drive = path.size() >= 3 &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  return drive && path[1] == ':' && isSeparator(path[2]);
}

std::string importErrorText(int errorNumber) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(errorNumber), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string said = n > 0 ? utf8FromWide(std::wstring_view(text, n)) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
    said.pop_back();
  return said.empty() ? "error " + std::to_string(errorNumber) : said;
}

}  // namespace ravelko
