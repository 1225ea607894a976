#include "playlist/playlist_file.h"

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/app_data.h"
#include "platform/encoding.h"
#include "platform/file_io.h"
#include "platform/profile.h"

namespace ravelko {
namespace {

// "音乐" in GBK, the encoding of the file; the source itself is UTF-8.
constexpr std::string_view kSection = "\xD2\xF4\xC0\xD6";
// "＝" in GBK: stands for an '=' of a file name, which would end the name.
constexpr std::string_view kFullWidthEquals = "\xA3\xBD";
// Look-ups read into a buffer of this many bytes, its terminating zero included.
constexpr std::size_t kLookupBuffer = 10240;
constexpr std::string_view kLineEnd = "\r\n";

std::string_view viewOf(const ByteSet& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void say(const std::string& what) { std::fprintf(stderr, "ravelko: %s\n", what.c_str()); }

bool noPlaylistFile(const std::string& iniPath) {
  if (!iniPath.empty()) return false;
  say("there is no home folder, so the playlist is not kept");
  return true;
}

// The bytes of text without every whole line that equals line; bytes from the
// first zero byte on are kept as they are (not playlist text, but the user's).
ByteSet withoutLine(std::string_view bytes, std::string_view line) {
  std::string_view text = upToFirstZero(bytes);
  // Whole lines only: the same bytes at the end of a longer line ("xA=/a.mp3")
  // belong to that line, and cutting them would join the next line to it.
  std::string kept;
  for (std::size_t begin = 0; begin < text.size();) {
    const std::size_t end = findFirst(text, kLineEnd, begin);
    const std::size_t next = end == std::string_view::npos ? text.size() : end + kLineEnd.size();
    const std::string_view whole = text.substr(begin, next - begin);
    if (whole != line) kept.append(whole);
    begin = next;
  }
  kept.append(bytes.substr(text.size()));
  return ByteSet(kept.begin(), kept.end());
}

}  // namespace

PlaylistFile::PlaylistFile(std::string iniPath) : iniPath_(std::move(iniPath)) {}

std::string PlaylistFile::defaultPath() {
  std::string folder = playlistFolder();
  return folder.empty() ? std::string() : folder + "/music.ini";
}

Text PlaylistFile::nameFromPath(const Text& path) {
  // The last separator that begins a character: in GBK a '\\' byte may
  // also be the second half of a character.
  std::size_t slash = std::string_view::npos;
  for (const char separator : pathSeparators()) {
    const std::size_t at = findLast(path, std::string_view(&separator, 1));
    if (at != std::string_view::npos && (slash == std::string_view::npos || at > slash)) slash = at;
  }
  const std::string_view file =
      slash == std::string_view::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
  const std::size_t dot = findLast(file, ".");
  const std::string_view stem = dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot);
  Text name;
  for (std::size_t pos = 0; pos < stem.size();) {
    const std::size_t length = characterLength(stem, pos);
    if (length == 1 && stem[pos] == '=') {
      name.append(kFullWidthEquals);
    } else {
      name.append(stem.substr(pos, length));
    }
    pos += length;
  }
  return name;
}

bool PlaylistFile::canStore(const Text& name, const Text& path) {
  if (name.empty() || path.size() >= kLookupBuffer) return false;
  const std::string line = name + "=" + path + std::string(kLineEnd);
  return line.find('\0') == std::string::npos && findFirst(line, "=") == name.size() &&
         findFirst(line, kLineEnd) == line.size() - kLineEnd.size();
}

std::vector<Text> PlaylistFile::loadNames(bool exactPairsOnly) const {
  std::vector<Text> names;
  if (iniPath_.empty()) return names;
  ByteSet file = readWholeFile(iniPath_);
  for (std::string_view line : splitAt(upToFirstZero(viewOf(file)), kLineEnd)) {
    std::vector<std::string_view> pieces = splitAt(line, "=");
    if (exactPairsOnly ? pieces.size() == 2 : pieces.size() >= 2) names.emplace_back(pieces[0]);
  }
  return names;
}

bool PlaylistFile::add(const Text& name, const Text& path, UpdateStamps* stamps) const {
  if (noPlaylistFile(iniPath_)) return false;
  if (!canStore(name, path)) {
    say(utf8FromText(path) + " cannot be kept in the playlist: its name cannot stand in music.ini");
    return false;
  }
  makeFolderFor(iniPath_);
  const ReplaceResult result = updateFile(
      iniPath_,
      [&](const ByteSet& old) -> std::optional<ByteSet> {
        const std::string updated =
            withProfileString(viewOf(old), kSection, name, path, KeyMatch::exact);
        if (updated == viewOf(old)) return std::nullopt;
        return ByteSet(updated.begin(), updated.end());
      },
      kLockWait, stamps);
  return result == ReplaceResult::replaced || result == ReplaceResult::unchanged;
}

Text PlaylistFile::pathOf(const Text& name) const {
  if (name.empty() || iniPath_.empty()) return Text();
  return profileString(viewOf(readWholeFile(iniPath_)), kSection, name, "", kLookupBuffer,
                       KeyMatch::exact);
}

bool PlaylistFile::remove(const Text& name, UpdateStamps* stamps) const {
  if (name.empty()) return false;
  if (noPlaylistFile(iniPath_)) return false;
  makeFolderFor(iniPath_);
  const ReplaceResult result = updateFile(
      iniPath_,
      [&](const ByteSet& old) -> std::optional<ByteSet> {
        // The look-up and the deletion see the same bytes, read under the lock.
        const std::string line =
            name + "=" +
            profileString(viewOf(old), kSection, name, "", kLookupBuffer, KeyMatch::exact) +
            std::string(kLineEnd);
        return withoutLine(viewOf(old), line);
      },
      kLockWait, stamps);
  return result == ReplaceResult::replaced;
}

}  // namespace ravelko
