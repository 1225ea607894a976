/*
 * Keeps, for the GUI thread, the version of a followed file this process already knows, so that a
 * reading is handed on only when it shows another process's change. Each saw or wrote bumps the
 * generation, so a read started before that bump lands stale and is asked for again rather than
 * shown.
 */
#include "platform/file_news.h"

namespace ravelko {

std::string nearestPresentFolder(const std::string& file) {
  std::string folder = folderOf(file);
  // The root and "." are their own folders: the climb ends there.
  while (!stampOf(folder).exists) {
    std::string above = folderOf(folder);
    if (above == folder) break;
    folder = std::move(above);
  }
  return folder;
}

void FileNews::saw(const FileStamp& stamp) {
  ++generation_;
  known_ = stamp;
  missed_ = false;
}

bool FileNews::wrote(const UpdateStamps& stamps) {
  const bool missed = missed_ || stamps.before != known_;
  saw(stamps.after);
  // saw clears missed_, so the result is put back after it, and a later landed still hands the
  // next reading on.
  missed_ = missed;
  return missed;
}

std::optional<std::uint64_t> FileNews::startRead() {
  if (reading_) {
    readAgain_ = true;
    return std::nullopt;
  }
  reading_ = true;
  return generation_;
}

FileNews::Landing FileNews::landed(std::uint64_t generation, const FileStamp& stamp) {
  reading_ = false;
  Landing landing{false, false};
  if (generation != generation_) {
    readAgain_ = true;
  } else if (stamp != known_ || missed_) {
    known_ = stamp;
    missed_ = false;
    landing.news = true;
  }
  landing.readAgain = std::exchange(readAgain_, false);
  return landing;
}

}  // namespace ravelko
