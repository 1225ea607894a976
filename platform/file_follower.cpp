#include "platform/file_follower.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <optional>
#include <utility>

namespace ravelko {
namespace {

// File-system bytes as Qt wants them, whatever they are (not only UTF-8).
QString qtPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

}  // namespace

FileFollower::FileFollower(std::string path, Read read) : path_(std::move(path)), read_(std::move(read)) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, [this] { reload(); });
  auto notice = [this] { settle_.start(); };
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, notice);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, notice);
}

FileFollower::~FileFollower() {
  if (worker_.joinable()) worker_.join();
}

void FileFollower::saw(const FileStamp& stamp) {
  news_.saw(stamp);
  watchPaths();
}

void FileFollower::wrote(const UpdateStamps& stamps) {
  const bool missed = news_.wrote(stamps);
  watchPaths();
  if (missed) settle_.start();
}

void FileFollower::watchPaths() {
  const std::string& path = path_;
  if (path.empty()) return;
  // A replacement renames a new file over the old one, which a watch on the
  // file alone would lose; the folder sees it. The file's own watch catches
  // a change written in place. With a link, the target's folder is the one
  // that changes.
  // A folder that is not there yet (no window has added anything) is
  // watched through the nearest folder above it that is, until it comes.
  const std::string target = replacementTarget(path);
  QStringList wanted;
  for (const std::string& file : {path, target}) {
    if (file.empty()) continue;
    wanted << qtPath(file) << qtPath(nearestPresentFolder(file));
  }
  const QStringList watched = watcher_.files() + watcher_.directories();
  for (const QString& one : watched) {
    if (!wanted.contains(one)) watcher_.removePath(one);
  }
  for (const QString& one : wanted) {
    if (!watched.contains(one) && QFile::exists(one)) watcher_.addPath(one);
  }
}

void FileFollower::reload() {
  watchPaths();  // the file's watch ends when the file is replaced
  const std::optional<std::uint64_t> generation = news_.startRead();
  if (!generation) return;
  // A worker that is not reading has already posted its result: the join
  // does not wait on the file system.
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this, generation = *generation] {
    // The stamp before the read: a change after it gets a notice of its own.
    FileStamp stamp = stampOf(path_);
    std::function<void()> handOn = read_();
    QMetaObject::invokeMethod(
        this,
        [this, generation, stamp, handOn = std::move(handOn)] {
          arrived(generation, stamp, handOn);
        },
        Qt::QueuedConnection);
  });
}

void FileFollower::arrived(std::uint64_t generation, const FileStamp& stamp,
                           const std::function<void()>& handOn) {
  const FileNews::Landing landing = news_.landed(generation, stamp);
  if (landing.news) handOn();
  if (landing.readAgain) reload();
}

}  // namespace ravelko
