#include <windows.h>

#include <cstdio>
#include <cwctype>
#include <string>

#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

// The folder's path as the file system resolves it (links, short names and
// letter case all give one answer), so every process names one mutex for one
// folder. Empty when the folder cannot be opened.
std::wstring finalPathOfFolder(const std::string& folder) {
  HANDLE handle = CreateFileW(wideFromUtf8(folder).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::wstring path(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  if (n >= path.size()) {
    path.resize(n + 1);
    n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), 0);
  }
  CloseHandle(handle);
  if (n == 0 || n >= path.size()) return {};
  path.resize(n);
  for (wchar_t& c : path) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return path;
}

// A mutex name may not hold a backslash and is short, so the path goes in as
// a hash (FNV-1a, 64 bits).
std::wstring mutexNameFor(const std::wstring& folder) {
  unsigned long long hash = 14695981039346656037ull;
  for (wchar_t c : folder) {
    hash ^= static_cast<unsigned long long>(c);
    hash *= 1099511628211ull;
  }
  wchar_t name[64];
  std::swprintf(name, 64, L"Local\\ravelko-folder-lock-%016llx", hash);
  return name;
}

}  // namespace

std::pair<FileLock::Outcome, std::optional<FileLock>> FileLock::acquire(
    const std::string& target, std::chrono::milliseconds wait) {
  const std::wstring folder = finalPathOfFolder(folderOf(target));
  if (folder.empty()) return {Outcome::unlockable, std::nullopt};
  HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexNameFor(folder).c_str());
  if (mutex == nullptr) return {Outcome::unlockable, std::nullopt};
  // An abandoned mutex (its holder died mid-write) is ours now; the file it
  // guarded is whole, since every write replaces it atomically.
  const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait.count()));
  if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
    return {Outcome::locked, FileLock(reinterpret_cast<std::intptr_t>(mutex))};
  }
  CloseHandle(mutex);
  return {waited == WAIT_TIMEOUT ? Outcome::busy : Outcome::unlockable, std::nullopt};
}

FileLock::FileLock(FileLock&& other) noexcept : held_(other.held_) { other.held_ = 0; }

FileLock::~FileLock() {
  if (held_ == 0) return;
  HANDLE mutex = reinterpret_cast<HANDLE>(held_);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
}

}  // namespace ravelko
