#include "platform/folder_watch_win32.h"

#include <cstddef>
#include <string_view>

#include "platform/wide_text.h"

namespace ravelko {
namespace {

// A new file, a rename over one, a file or folder made or removed, a write.
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                           FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;

// Names in a folder compare as the file system does: letter case aside.
bool sameName(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

FolderWatch::FolderWatch() : event_(CreateEventW(nullptr, /*manualReset=*/TRUE, FALSE, nullptr)) {
  overlapped_.hEvent = event_;
}

FolderWatch::~FolderWatch() {
  stop();
  if (event_ != nullptr) CloseHandle(event_);
}

bool FolderWatch::watch(const std::string& folder, const std::string& name) {
  const std::string watched = folder + '\0' + name;
  if (pending_ && watched == watched_) return false;
  stop();
  watched_ = watched;
  name_ = wideFromUtf8(name);
  if (event_ == nullptr) return false;
  folder_ = CreateFileW(wideFromUtf8(folder).c_str(), FILE_LIST_DIRECTORY,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
  return folder_ != INVALID_HANDLE_VALUE && arm();
}

bool FolderWatch::arm() {
  ResetEvent(event_);
  pending_ = ReadDirectoryChangesW(folder_, buffer_, sizeof buffer_, /*subtree=*/FALSE, kChanges,
                                   nullptr, &overlapped_, nullptr) != FALSE;
  return pending_;
}

bool FolderWatch::take() {
  DWORD bytes = 0;
  const bool done = GetOverlappedResult(folder_, &overlapped_, &bytes, FALSE) != FALSE;
  pending_ = false;
  if (!done) {
    stop();  // the folder went away: the next read looks for it afresh
    return true;
  }
  // No bytes: more changes came than the buffer holds.
  bool concerned = bytes == 0;
  for (std::size_t at = 0; !concerned && at + sizeof(FILE_NOTIFY_INFORMATION) <= bytes;) {
    const auto* change = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer_ + at);
    const std::size_t length = change->FileNameLength / sizeof(wchar_t);
    if (at + offsetof(FILE_NOTIFY_INFORMATION, FileName) + length * sizeof(wchar_t) > bytes) break;
    concerned = sameName(std::wstring_view(change->FileName, length), name_);
    if (change->NextEntryOffset == 0) break;
    at += change->NextEntryOffset;
  }
  if (!arm()) stop();
  return concerned;
}

void FolderWatch::stop() {
  if (folder_ == INVALID_HANDLE_VALUE) return;
  if (pending_) {
    // The system writes into buffer_ until the cancelled read has ended.
    CancelIoEx(folder_, &overlapped_);
    DWORD ignored = 0;
    GetOverlappedResult(folder_, &overlapped_, &ignored, TRUE);
    pending_ = false;
  }
  CloseHandle(folder_);
  folder_ = INVALID_HANDLE_VALUE;
}

}  // namespace ravelko
