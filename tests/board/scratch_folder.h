// A private temporary folder whose paths are UTF-8 on both platforms (on
// Windows std::filesystem's narrow strings are the ANSI code page's), and
// the few file helpers the sounds folder's tests need on those paths.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ravelko::testing {

inline std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(reinterpret_cast<const char*>(text.data()), text.size());
}

inline std::optional<std::string> readBytes(const std::string& utf8Path) {
  std::ifstream in(pathFromUtf8(utf8Path), std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::string& utf8Path, std::string_view bytes) {
  std::ofstream(pathFromUtf8(utf8Path), std::ios::binary)
      .write(bytes.data(), std::streamsize(bytes.size()));
}

inline bool exists(const std::string& utf8Path) {
  std::error_code ignored;
  return std::filesystem::exists(pathFromUtf8(utf8Path), ignored);
}

// The names (UTF-8) in a folder; none when it does not exist.
inline std::set<std::string> namesIn(const std::string& utf8Folder) {
  std::set<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(pathFromUtf8(utf8Folder), error), end;
       !error && it != end; it.increment(error)) {
    names.insert(utf8Of(it->path().filename()));
  }
  return names;
}

class ScratchFolder {
 public:
  // A new folder of a random name (after prefix, UTF-8) in the temporary
  // folder, made by this call.
  explicit ScratchFolder(std::string_view prefix = "ravelko-test-") {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const auto candidate = base / pathFromUtf8(std::string(prefix) + std::to_string(random()));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
    }
    if (path_.empty()) throw std::runtime_error("cannot make a temporary folder");
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // The UTF-8 path of name in the folder, joined with '/' (which Windows
  // takes too).
  std::string operator/(std::string_view name) const {
    return utf8Of(path_) + "/" + std::string(name);
  }
  std::string path() const { return utf8Of(path_); }

 private:
  std::filesystem::path path_;
};

}  // namespace ravelko::testing
