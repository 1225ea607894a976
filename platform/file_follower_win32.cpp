// The follower's two threads and what passes between them:
//
// 1. The GUI thread keeps the bookkeeping (news_) and asks the follower's
//    thread for work through requests_ under mutex_, setting wake_. It
//    never waits but for that mutex, which is held only to change the
//    requests.
// 2. The follower's thread waits on stop_, wake_ and the folder's change
//    notice. A notice (re)starts the burst's time; when it has passed, the
//    thread posts reload() to the GUI thread, which asks for a read under
//    the generation of that moment. The thread looks again for the folder to
//    watch, reads, and posts the reading back (arrived()).
// 3. Every job posted holds the follower only weakly (self_): the
//    destructor, on the GUI thread, sets stop_ and joins the thread, and a
//    job still queued then finds the follower gone and does nothing.
#include "platform/file_follower_win32.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/wide_text.h"

namespace ravelko {
namespace {

// A folder's change notice (FindFirstChangeNotificationW): a new file, a
// rename over one, a file or folder made or removed, a write.
class FolderNotice {
 public:
  FolderNotice() = default;
  ~FolderNotice() { close(); }
  FolderNotice(const FolderNotice&) = delete;
  FolderNotice& operator=(const FolderNotice&) = delete;

  // Watches folder, unless it is watched already; true when a new watch
  // began. A folder that cannot be watched leaves no notice (valid() false).
  bool watch(const std::string& folder) {
    if (valid() && folder == folder_) return false;
    close();
    folder_ = folder;
    constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                               FILE_NOTIFY_CHANGE_SIZE | FILE_NOTIFY_CHANGE_LAST_WRITE;
    handle_ = FindFirstChangeNotificationW(wideFromUtf8(folder).c_str(), FALSE, kChanges);
    return valid();
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }
  // After the notice was given: waits for the next one. A folder that
  // has gone gives none; it is looked for afresh at the next read.
  void rearm() {
    if (!FindNextChangeNotification(handle_)) close();
  }
  void close() {
    if (valid()) FindCloseChangeNotification(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  std::string folder_;
};

}  // namespace

FileFollower::FileFollower(std::string path, Read read, Post post)
    : path_(std::move(path)),
      read_(std::move(read)),
      post_(std::move(post)),
      self_(std::make_shared<FileFollower* const>(this)) {
  if (path_.empty() || !read_ || !post_) return;
  wake_ = CreateEventW(nullptr, /*manualReset=*/FALSE, FALSE, nullptr);
  stop_ = CreateEventW(nullptr, /*manualReset=*/TRUE, FALSE, nullptr);
  if (wake_ != nullptr && stop_ != nullptr) thread_ = std::thread([this] { watch(); });
}

FileFollower::~FileFollower() {
  if (thread_.joinable()) {
    SetEvent(stop_);
    thread_.join();
  }
  if (wake_ != nullptr) CloseHandle(wake_);
  if (stop_ != nullptr) CloseHandle(stop_);
}

void FileFollower::saw(const FileStamp& stamp) {
  news_.saw(stamp);
  ask([](Requests& requests) { requests.rewatch = true; });
}

void FileFollower::wrote(const UpdateStamps& stamps) {
  const bool missed = news_.wrote(stamps);
  ask([missed](Requests& requests) {
    requests.rewatch = true;
    requests.settle = requests.settle || missed;
  });
}

void FileFollower::ask(const std::function<void(Requests&)>& change) {
  if (!thread_.joinable()) return;
  {
    MutexLock lock(mutex_);
    change(requests_);
  }
  SetEvent(wake_);
}

FileFollower::Requests FileFollower::take() {
  MutexLock lock(mutex_);
  return std::exchange(requests_, Requests{});
}

void FileFollower::postHere(std::function<void(FileFollower&)> job) const {
  post_([self = std::weak_ptr<FileFollower* const>(self_), job = std::move(job)] {
    if (const auto alive = self.lock()) job(**alive);
  });
}

void FileFollower::reload() {
  if (const std::optional<std::uint64_t> generation = news_.startRead()) {
    ask([generation](Requests& requests) { requests.read = generation; });
  }
}

void FileFollower::arrived(std::uint64_t generation, const FileStamp& stamp,
                           const std::function<void()>& handOn) {
  const FileNews::Landing landing = news_.landed(generation, stamp);
  if (landing.news) handOn();
  if (landing.readAgain) reload();
}

void FileFollower::watch() {
  using Clock = std::chrono::steady_clock;
  FolderNotice notice;
  std::optional<Clock::time_point> settleAt;
  const auto settleSoon = [&settleAt] {
    settleAt = Clock::now() + std::chrono::milliseconds(kSettleMs);
  };
  // A change made before a new watch began tells nothing to it: the file is
  // read once more (which costs nothing when its stamp is the one known).
  const auto rewatch = [&] {
    if (notice.watch(nearestPresentFolder(path_))) settleSoon();
  };
  rewatch();
  for (;;) {
    DWORD wait = INFINITE;
    if (settleAt) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*settleAt - Clock::now());
      wait = static_cast<DWORD>(std::max<long long>(left.count(), 0));
    }
    const HANDLE handles[] = {stop_, wake_, notice.handle()};
    const DWORD count = notice.valid() ? 3 : 2;
    const DWORD woke = WaitForMultipleObjects(count, handles, FALSE, wait);
    if (woke == WAIT_OBJECT_0 + 1) {
      const Requests asked = take();
      if (asked.settle) settleSoon();
      // A folder made since may need another watch.
      if (asked.rewatch || asked.read) rewatch();
      if (asked.read) readFile(*asked.read);
    } else if (woke == WAIT_OBJECT_0 + 2) {
      notice.rearm();
      settleSoon();
    } else if (woke == WAIT_TIMEOUT) {
      settleAt.reset();
      postHere([](FileFollower& self) { self.reload(); });
    } else {
      // The stop, or a wait that cannot be made (it would fail again at once).
      return;
    }
  }
}

void FileFollower::readFile(std::uint64_t generation) const {
  // The stamp before the read: a change after it gets a notice of its own.
  const FileStamp stamp = stampOf(path_);
  std::function<void()> handOn = read_();
  postHere([generation, stamp, handOn = std::move(handOn)](FileFollower& self) {
    self.arrived(generation, stamp, handOn);
  });
}

}  // namespace ravelko
