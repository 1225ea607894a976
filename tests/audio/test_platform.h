// What the player's tests ask of the platform they run on (one body per
// platform: test_platform_posix.cpp, test_platform_win32.cpp).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ravelko::testing {

// The threads the process has now.
int threadCount();

// Paths in folder that name no ordinary file, each of a kind a player could
// wait on or read without end were it to take it for a clip: a pipe with no
// writer, an endless device, a folder, an empty device. They stay usable as
// long as this lives.
class NoClipPaths {
 public:
  explicit NoClipPaths(const std::filesystem::path& folder);
  ~NoClipPaths();
  NoClipPaths(const NoClipPaths&) = delete;
  NoClipPaths& operator=(const NoClipPaths&) = delete;

  const std::vector<std::string>& paths() const { return paths_; }

 private:
  std::vector<std::string> paths_;
  // What keeps a path alive, where one must be held (only Windows needs it).
  [[maybe_unused]] void* held_ = nullptr;
};

}  // namespace ravelko::testing
