#include "playlist/playlist_file.h"

#include <cstddef>
#include <string_view>
#include <utility>

#include "platform/app_data.h"
#include "platform/file_io.h"
#include "platform/profile.h"

namespace ravelko {
namespace {

// "音乐" in GBK, the encoding of the file; the source itself is UTF-8.
constexpr std::string_view kSection = "\xD2\xF4\xC0\xD6";
// Look-ups read into a buffer of this many bytes, its terminating zero included.
constexpr std::size_t kLookupBuffer = 10240;

// Drops bytes 1 to 32 (spaces and control characters) from the front.
std::string_view skipLeadingBlanks(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && text[start] >= 1 && text[start] <= 32) ++start;
  return text.substr(start);
}

std::string_view viewOf(const ByteSet& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

PlaylistFile::PlaylistFile(std::string iniPath) : iniPath_(std::move(iniPath)) {}

std::string PlaylistFile::defaultPath() { return appDataFolder() + "/music.ini"; }

Text PlaylistFile::nameFromPath(const Text& path) {
  std::size_t dot = findLast(path, ".");
  std::string_view stem =
      dot == std::string_view::npos ? std::string_view() : std::string_view(path).substr(0, dot);
  std::size_t slash = findLast(stem, "/");
  return Text(slash == std::string_view::npos ? stem : stem.substr(slash + 1));
}

std::vector<Text> PlaylistFile::loadNames(bool exactPairsOnly) const {
  ByteSet file = readWholeFile(iniPath_);
  std::vector<Text> names;
  for (std::string_view line : splitAt(upToFirstZero(viewOf(file)), "\r\n")) {
    std::vector<std::string_view> pieces = splitAt(line, "=");
    if (exactPairsOnly ? pieces.size() == 2 : pieces.size() >= 2) names.emplace_back(pieces[0]);
  }
  return names;
}

void PlaylistFile::add(const Text& name, const Text& path) const {
  makeFolderFor(iniPath_);
  writeProfileString(kSection, name, path, iniPath_);
}

Text PlaylistFile::pathOf(const Text& name) const {
  std::string_view file = skipLeadingBlanks(iniPath_);
  std::string_view section = skipLeadingBlanks(kSection);
  std::string_view key = skipLeadingBlanks(name);
  if (file.empty() || section.empty() || key.empty()) return Text();
  return readProfileString(section, key, "", kLookupBuffer, std::string(file));
}

void PlaylistFile::remove(const Text& name) const {
  if (name.empty()) return;
  std::string line = name + "=" + pathOf(name) + "\r\n";
  ByteSet file;
  if (!tryReadWholeFile(iniPath_, &file)) return;
  std::string_view bytes = viewOf(file);
  std::string_view text = upToFirstZero(bytes);
  // Bytes from a zero byte on are not playlist text, but they are the user's.
  // Whole lines only: the same bytes at the end of a longer line ("xA=/a.mp3")
  // belong to that line, and cutting them would join the next line to it.
  std::string kept;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = findFirst(text, "\r\n", begin);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + 2;
    const std::string_view whole = text.substr(begin, next - begin);
    if (whole != line) kept.append(whole);
    begin = next;
  }
  kept.append(bytes.substr(text.size()));
  makeFolderFor(iniPath_);
  replaceFileAtomically(iniPath_, ByteSet(kept.begin(), kept.end()));
}

}  // namespace ravelko
