// Keeps a window in step with a file the program keeps (music.ini,
// board.ini) when something else changes it: a second window of the
// program, or the host's editor. The Windows counterpart of
// file_follower.h, without Qt.
//
// The file's folder is watched for changes of the file (a replacement
// renames a new file over the old one, which only the folder sees; other
// files of the folder do not count); a burst of changes is taken as one
// (debounced), and the file is then read on the follower's own thread, so
// the GUI thread never waits on the file system for it. The result comes
// back to the GUI thread through Post and is handed on only when the file
// is not the one this process last wrote or read itself (its stamp
// differs), so the window's own changes keep their usual effect. A folder
// that is not there yet is watched through the nearest folder above it
// that is, until it comes; with a link, its target's folder is watched too.
//
// Threads: the follower is made, called and destroyed on the GUI thread,
// where Post runs its jobs (on the window, MainWindow::post); a job that
// runs after the follower is gone does nothing. Its one thread waits for
// the folders' changes, times the burst and runs Read; the follower owns
// and joins it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/file_io.h"
#include "platform/file_news.h"
#include "platform/mutex.h"

namespace ravelko {

class FileFollower {
 public:
  // Runs on the follower's thread: reads the file and returns what hands the
  // reading on, which the follower calls on the GUI thread when it is news.
  using Read = FileRead;
  // Runs a job later on the GUI thread; called from the follower's thread.
  // May drop the job (the window is gone).
  using Post = std::function<void(std::function<void()>)>;

  // path: the followed file (a UTF-8 path; empty: nothing is followed).
  FileFollower(std::string path, Read read, Post post);
  // Stops the watch and joins its thread (a read of one small file at most).
  ~FileFollower();
  FileFollower(const FileFollower&) = delete;
  FileFollower& operator=(const FileFollower&) = delete;

  // A follower whose reading is read() and is handed to changed.
  template <typename Reading>
  static std::unique_ptr<FileFollower> of(std::string path, std::function<Reading()> read,
                                          std::function<void(const Reading&)> changed, Post post) {
    return std::make_unique<FileFollower>(
        std::move(path), readingHandedTo(std::move(read), std::move(changed)), std::move(post));
  }

  // This process read the whole file as stamped: that version is not news.
  // Also starts watching a folder that came into being.
  void saw(const FileStamp& stamp);
  // This process changed the file: the version it left is not news, but
  // when the version it found was not the last one seen, another process's
  // change came in between, and the file is read afresh.
  void wrote(const UpdateStamps& stamps);

  // How long the watch waits for a burst of notices to end.
  static constexpr int kSettleMs = 150;

 private:
  // What the GUI thread asks of the follower's thread.
  struct Requests {
    bool rewatch = false;               // look again for the folder to watch
    bool settle = false;                // read once a burst's time has passed
    std::optional<std::uint64_t> read;  // read now, under this generation
  };

  void ask(const std::function<void(Requests&)>& change) EXCLUDES(mutex_);
  Requests take() EXCLUDES(mutex_);
  // Runs job on the GUI thread while this follower lives.
  void postHere(std::function<void(FileFollower&)> job) const;
  // GUI thread.
  void reload();
  void arrived(std::uint64_t generation, const FileStamp& stamp,
               const std::function<void()>& handOn);
  // The follower's thread.
  void watch();
  void readFile(std::uint64_t generation) const;

  const std::string path_;
  const Read read_;
  const Post post_;
  FileNews news_;  // GUI thread only
  // Held weakly by the jobs posted to the GUI thread: gone with the follower.
  const std::shared_ptr<FileFollower* const> self_;
  Mutex mutex_;
  Requests requests_ GUARDED_BY(mutex_);
  HANDLE wake_ = nullptr;  // set when there are requests
  HANDLE stop_ = nullptr;  // set when the follower ends
  std::thread thread_;
};

}  // namespace ravelko
