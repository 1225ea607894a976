// Keeps a window in step with a file the program keeps (music.ini,
// board.ini) when something else changes it: a second window of the
// program, or the host's editor.
//
// The folder and the file are watched; a burst of change notices is taken as
// one (debounced), and the file is then read on a worker thread, so the GUI
// thread never waits on the file system for it. The result comes back to the
// GUI thread as a queued call and is handed on only when the file is not the
// one this process last wrote or read itself (its stamp differs), so the
// window's own changes keep their usual effect.
//
// Threads: the follower is made, called and destroyed on the GUI thread;
// only the Read function runs on its worker, which the follower owns and
// joins.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/file_io.h"
#include "platform/file_news.h"

namespace ravelko {

class FileFollower : public QObject {
 public:
  // Runs on the worker: reads the file and returns what hands the reading on,
  // which the follower calls on the GUI thread when the reading is news.
  using Read = FileRead;

  // path: the followed file (a UTF-8 path; empty: nothing is followed).
  FileFollower(std::string path, Read read);
  // Joins the worker (a read of one small file at most).
  ~FileFollower() override;

  // A follower whose reading is read() and is handed to changed.
  template <typename Reading>
  static std::unique_ptr<FileFollower> of(std::string path, std::function<Reading()> read,
                                          std::function<void(const Reading&)> changed) {
    return std::make_unique<FileFollower>(std::move(path),
                                          readingHandedTo(std::move(read), std::move(changed)));
  }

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
  void arrived(std::uint64_t generation, const FileStamp& stamp,
               const std::function<void()>& handOn);

  const std::string path_;
  const Read read_;
  QFileSystemWatcher watcher_;
  QTimer settle_;
  std::thread worker_;
  FileNews news_;
};

}  // namespace ravelko
