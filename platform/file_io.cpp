#include "platform/file_io.h"

#include <cstdio>

#include "platform/file_io_platform.h"
#include "platform/file_lock.h"

namespace ravelko {

using file_io_detail::replaceTarget;
using file_io_detail::report;

void file_io_detail::report(const std::string& file, const std::string& what) {
  std::fprintf(stderr, "ravelko: %s %s\n", file.c_str(), what.c_str());
}

ByteSet readWholeFile(const std::string& path) {
  ByteSet bytes;
  tryReadWholeFile(path, &bytes);
  return bytes;
}

bool replaceFileAtomically(const std::string& path, const ByteSet& bytes) {
  return replaceFile(path, bytes) == ReplaceResult::replaced;
}

namespace {

// Renaming over a symbolic link would replace the link itself and cut the
// user's link (say, a config folder kept elsewhere): a replacement goes to
// the link's target. Empty, having said why, when there is none.
std::string targetToReplace(const std::string& path) {
  std::string target = replacementTarget(path);
  if (target.empty()) report(path, "its symbolic links lead nowhere; not updated");
  return target;
}

}  // namespace

ReplaceResult replaceFile(const std::string& path, const ByteSet& bytes) {
  const std::string target = targetToReplace(path);
  return target.empty() ? ReplaceResult::failed : replaceTarget(target, bytes);
}

ReplaceResult updateFile(const std::string& path,
                         const std::function<std::optional<ByteSet>(const ByteSet&)>& change,
                         std::chrono::milliseconds lockWait, UpdateStamps* stamps) {
  const std::string target = targetToReplace(path);
  if (target.empty()) return ReplaceResult::failed;
  auto [outcome, lock] = FileLock::acquire(target, lockWait);
  if (outcome == FileLock::Outcome::busy) {
    report(target, "is being changed by another process for too long; not updated");
    return ReplaceResult::busy;
  }
  // A folder that cannot be locked (missing, or a file system without
  // locks) is written unlocked: a missing one fails below and says why.
  const FileStamp before = stampOf(target);
  ByteSet old;
  if (!tryReadWholeFile(target, &old)) {
    report(target, "cannot be read; left as it is");
    return ReplaceResult::unreadable;
  }
  std::optional<ByteSet> updated = change(old);
  ReplaceResult result = updated ? replaceTarget(target, *updated) : ReplaceResult::unchanged;
  if (stamps != nullptr &&
      (result == ReplaceResult::replaced || result == ReplaceResult::unchanged)) {
    *stamps = {before, stampOf(target)};
  }
  return result;
}

}  // namespace ravelko
