// Windows only: the changes of one entry of a folder (ReadDirectoryChangesW),
// for the file follower: the followed file itself, or the folder on the way
// to it that is not there yet. Changes of the folder's other entries are not
// told, since music.ini lies in the user's application-data folder, which
// every program shares: their changes must not keep the follower reading.
//
// Threads: one thread makes, uses and destroys a watch.
#pragma once

#include <windows.h>

#include <string>

namespace ravelko {

class FolderWatch {
 public:
  FolderWatch();
  // Cancels the watch and waits for the system to let go of its buffer.
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Watches the entry `name` of folder (UTF-8), unless that is watched
  // already. True when a new watch began; a folder that cannot be watched
  // leaves none (watching() false).
  bool watch(const std::string& folder, const std::string& name);
  bool watching() const { return pending_; }
  // Watches nothing.
  void stop();

  // Signalled when changes came in; take() them then.
  HANDLE event() const { return event_; }
  // REQUIRES: event() is signalled. Whether the changes concern the entry
  // (also when they were too many to tell apart, or the folder went away),
  // and waits for the next ones.
  bool take();

 private:
  bool arm();

  HANDLE folder_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  OVERLAPPED overlapped_{};
  bool pending_ = false;  // the system holds buffer_
  std::string watched_;   // folder and name, as given
  std::wstring name_;
  alignas(DWORD) unsigned char buffer_[16384];
};

}  // namespace ravelko
