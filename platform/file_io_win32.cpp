#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/file_io.h"
#include "platform/file_io_platform.h"
#include "platform/wide_text.h"

namespace ravelko {

using file_io_detail::report;

namespace {

// Closes a file handle at the end of its scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now; false when the close failed.
  bool close() {
    const bool ok = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

// Others may read, replace or delete a file while we hold it open: a
// replacement renames over it, and a reader must never hold up a writer.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool isAbsent(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }


std::string describe(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string said = n > 0 ? utf8FromWide(std::wstring_view(text, n)) : std::string();
  if (text != nullptr) LocalFree(text);
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' '))
    said.pop_back();
  return said.empty() ? "error " + std::to_string(error) : said;
}

bool writeAll(HANDLE file, const ByteSet& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return true;
}

// A name beside target no other writer picks: the process and a count, and
// a retry should a stray of an earlier run hold it.
std::string temporaryNameFor(const std::string& target) {
  static std::atomic<unsigned> count{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%lu-%u.tmp", GetCurrentProcessId(), count++);
  return target + suffix;
}

// Renames temporary over target. Another program (an indexer, a virus
// scanner) may hold the target open for a moment without letting it be
// replaced; that is waited out briefly, like the lock.
bool renameOver(const std::wstring& temporary, const std::wstring& target) {
  constexpr int kTries = 20;
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return true;
    }
    const DWORD error = GetLastError();
    if (attempt + 1 >= kTries || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

std::string_view pathSeparators() { return "\\/"; }

std::string folderOf(const std::string& path) {
  const size_t separator = path.find_last_of(pathSeparators());
  if (separator == std::string::npos) {
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) : std::string(".");
  }
  // The root keeps its separator: "C:\" and "\", not "C:" and "".
  const bool root = separator == 0 || (separator == 2 && path[1] == ':');
  return path.substr(0, root ? separator + 1 : separator);
}

bool tryReadWholeFile(const std::string& path, ByteSet* bytes) {
  bytes->clear();
  Handle file(CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return isAbsent(GetLastError());
  bool ok = GetFileType(file.get()) == FILE_TYPE_DISK;
  while (ok) {
    unsigned char buffer[65536];
    DWORD n = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &n, nullptr)) ok = false;
    if (!ok || n == 0) break;
    bytes->insert(bytes->end(), buffer, buffer + n);
  }
  // Half a file must never pass for the whole of it: a caller may write it back.
  if (!ok) bytes->clear();
  return ok;
}

std::string replacementTarget(const std::string& path) {
  // Renaming over a Windows link replaces the link, as on Linux; but links
  // are an administrator's tool there, not a user's habit, and the folder
  // junctions users do meet are followed by the rename itself.
  return path;
}

ReplaceResult file_io_detail::replaceTarget(const std::string& target, const ByteSet& bytes) {
  const std::wstring wideTarget = wideFromUtf8(target);
  const DWORD attributes = GetFileAttributesW(wideTarget.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    report(target, "is read-only; left as it is");
    return ReplaceResult::readOnlyFile;
  }
  std::wstring temporary;
  HANDLE created = INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  for (int attempt = 0; attempt < 100 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = wideFromUtf8(temporaryNameFor(target));
    created = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    error = created == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  Handle file(created);
  if (!file.valid()) {
    report(target, "not updated: cannot write in its folder " + folderOf(target) + " (" +
                       describe(error) + ")");
    return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT
               ? ReplaceResult::readOnlyFolder
               : ReplaceResult::failed;
  }
  bool ok = writeAll(file.get(), bytes) && FlushFileBuffers(file.get());
  error = ok ? ERROR_SUCCESS : GetLastError();
  ok = file.close() && ok;
  if (ok && !renameOver(temporary, wideTarget)) {
    ok = false;
    error = GetLastError();
  }
  if (!ok) {
    DeleteFileW(temporary.c_str());
    report(target, "not updated: " + describe(error));
    return ReplaceResult::failed;
  }
  return ReplaceResult::replaced;
}

FileStamp stampOf(const std::string& path) {
  // No access asked: only the file's identity and times are read, and a
  // folder opens too.
  Handle file(CreateFileW(wideFromUtf8(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return {};
  auto join = [](DWORD high, DWORD low) {
    return (static_cast<unsigned long long>(high) << 32) | low;
  };
  // FILETIME counts 100 ns.
  const unsigned long long written =
      join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return {true, info.dwVolumeSerialNumber, join(info.nFileIndexHigh, info.nFileIndexLow),
          join(info.nFileSizeHigh, info.nFileSizeLow), static_cast<long long>(written * 100)};
}

bool entryExists(const std::string& path) {
  return GetFileAttributesW(wideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool hideFile(const std::string& path) {
  const std::wstring wide = wideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
}

bool createFileWith(const std::string& path, const ByteSet& bytes) {
  Handle file(CreateFileW(wideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  const bool ok = writeAll(file.get(), bytes);
  return file.close() && ok;
}

}  // namespace ravelko
