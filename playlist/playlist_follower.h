// Keeps a window's playlist in step with music.ini when something else
// changes the file: a second window of the program, or the host's editor.
//
// The folder and the file are watched; a burst of change notices is taken as
// one (debounced), and the file is then read on a worker thread, so the GUI
// thread never waits on the file system for it. The result comes back to the
// GUI thread as a queued call and is handed on only when the file is not the
// one this process last wrote or read itself (its stamp differs), so the
// window's own 添加 and 删除 keep their usual effect on the list.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "playlist/playlist_file.h"

namespace ravelko {

class PlaylistFollower : public QObject {
 public:
  // names: the file's entry names, as loadNames() gives them.
  using Changed = std::function<void(const std::vector<Text>& names)>;

  // GUI thread only; file must outlive the follower.
  PlaylistFollower(const PlaylistFile& file, Changed changed);
  // Joins the worker (a read of one small file at most).
  ~PlaylistFollower() override;

  // This process read the whole file as stamped: that version is not news.
  // Also starts watching paths that came into being.
  void saw(const FileStamp& stamp);
  // This process changed the file: the version it left is not news, but
  // when the version it found was not the last one seen, another process's
  // change came in between, and the file is read afresh.
  void wrote(const UpdateStamps& stamps);

  // How long the watch waits for a burst of notices to end.
  static constexpr int kSettleMs = 150;

 private:
  void watchPaths();
  void reload();
  void arrived(std::uint64_t generation, const FileStamp& stamp, const std::vector<Text>& names);

  const PlaylistFile& file_;
  Changed changed_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::thread worker_;
  bool reading_ = false;
  bool readAgain_ = false;
  // Counts this process's own reads and writes: a worker's result that began
  // before the latest of them may show an older file and is read again.
  std::uint64_t generation_ = 0;
  FileStamp known_;
  bool missed_ = false;  // a change of another process is not in the list yet
};

}  // namespace ravelko
