// The follower's two threads and what passes between them:
//
// 1. The GUI thread keeps the bookkeeping (news_) and asks the follower's
//    thread for work through requests_ under mutex_, setting wake_. It
//    never waits but for that mutex, which is held only to change the
//    requests.
// 2. The follower's thread waits on stop_, wake_ and the folders' changes
//    (FolderWatch). A change of the file starts or prolongs a Burst; when
//    the burst is over the thread posts reload() to the GUI thread, which
//    asks for a read under the generation of that moment. The thread looks
//    again for the folders to watch, reads, and posts the reading back
//    (arrived()).
// 3. Every job posted holds the follower only weakly (self_): the
//    destructor, on the GUI thread, sets stop_ and joins the thread, and a
//    job still queued then finds the follower gone and does nothing.
#include "platform/file_follower_win32.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "platform/folder_watch_win32.h"

namespace ravelko {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A burst of changes, which holds back the read until it has been quiet for
// kSettleMs, or kLongestWaitMs after its first change: a file written
// without a pause (a large copy over it) is still read now and then.
class Burst {
 public:
  static constexpr int kLongestWaitMs = FileFollower::kSettleMs * 8;

  void changed() {
    const Clock::time_point now = Clock::now();
    if (!latest_) latest_ = now + milliseconds(kLongestWaitMs);
    end_ = std::min(now + milliseconds(FileFollower::kSettleMs), *latest_);
  }
  // How long to wait for the burst's end; INFINITE when there is no burst.
  DWORD waitMs() const {
    if (!end_) return INFINITE;
    const auto left = std::chrono::ceil<milliseconds>(*end_ - Clock::now()).count();
    return static_cast<DWORD>(std::max<decltype(left)>(left, 0));
  }
  void end() {
    end_.reset();
    latest_.reset();
  }

 private:
  std::optional<Clock::time_point> end_;
  std::optional<Clock::time_point> latest_;
};

// What folder shows of the way to path: the entry that is the file itself,
// or the folder on the way to it that is not there yet.
std::string entryTowards(const std::string& path, const std::string& folder) {
  const std::string_view separators = pathSeparators();
  auto separator = [&](char c) { return separators.find(c) != std::string_view::npos; };
  const bool inside = !folder.empty() && path.size() > folder.size() &&
                      path.compare(0, folder.size(), folder) == 0 &&
                      (separator(folder.back()) || separator(path[folder.size()]));
  // Else folder is "." (the current folder), which a relative path leaves out.
  std::string rest = inside ? path.substr(folder.size()) : path;
  rest.erase(0, rest.find_first_not_of(separators));
  return rest.substr(0, rest.find_first_of(separators));
}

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
  // The file's folder, and the folder of a link's target, where a
  // replacement goes (replacementTarget).
  FolderWatch watches[2];
  Burst burst;
  // A change made before a new watch began tells nothing to it: the file is
  // read once more (which costs nothing when its stamp is the one known).
  const auto rewatch = [&] {
    std::string target = replacementTarget(path_);
    if (target == path_) target.clear();
    const std::string* files[] = {&path_, &target};
    for (std::size_t i = 0; i < 2; ++i) {
      if (files[i]->empty()) {
        watches[i].stop();
        continue;
      }
      const std::string present = nearestPresentFolder(*files[i]);
      if (watches[i].watch(present, entryTowards(*files[i], present))) burst.changed();
    }
  };
  rewatch();
  for (;;) {
    HANDLE handles[4] = {stop_, wake_};
    FolderWatch* changedIn[4] = {};
    DWORD count = 2;
    for (FolderWatch& watch : watches) {
      if (!watch.watching()) continue;
      handles[count] = watch.event();
      changedIn[count++] = &watch;
    }
    const DWORD woke = WaitForMultipleObjects(count, handles, FALSE, burst.waitMs());
    if (woke == WAIT_OBJECT_0 + 1) {
      const Requests asked = take();
      if (asked.settle) burst.changed();
      // A folder made since may need another watch.
      if (asked.rewatch || asked.read) rewatch();
      if (asked.read) readFile(*asked.read);
    } else if (woke >= WAIT_OBJECT_0 + 2 && woke < WAIT_OBJECT_0 + count) {
      if (changedIn[woke - WAIT_OBJECT_0]->take()) burst.changed();
    } else if (woke == WAIT_TIMEOUT) {
      burst.end();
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
