/*
 * Reads and rewrites the [sound] section of INI text by hand. The text is split into lines after a
 * leading UTF-8 byte order mark is dropped, and each header sets whether the lines after it belong
 * to the section. Keys and boolean values are matched without regard to ASCII case. Writing puts
 * one fresh section where the first [sound] header stood; saving first reads the old text, then
 * replaces the file atomically.
 */
#include "sound/sound_settings.h"

#include <charconv>
#include <vector>

#include "platform/app_data.h"
#include "platform/file_io.h"

namespace ravelko {
namespace {

constexpr std::string_view kSection = "sound";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view trimmed(std::string_view text) {
  // '\r' counts as blank, so files with CRLF line ends read the same.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // ASCII only: adding 32 maps 'A'..'Z' to 'a'..'z'; other bytes, UTF-8 included, must match
    // exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::vector<std::string_view> linesOf(std::string_view text) {
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    // A last line without a newline is still kept: "a", newline, "b" gives two lines, "a" and a
    // newline gives one, and empty text gives none.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// True when the line is a section header; *name is then its section name.
bool headerName(std::string_view line, std::string_view* name) {
  line = trimmed(line);
  // "[]" passes, with an empty name that matches no section.
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return false;
  *name = trimmed(line.substr(1, line.size() - 2));
  return true;
}

// A device name as the sound server gives it: no control characters.
bool usableName(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    // Rejects bytes below 0x20 and DEL; bytes from 0x80 up, as in UTF-8 names, pass.
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

void take(SoundSettings& settings, std::string_view key, std::string_view value) {
  if (sameLetters(key, "chat")) {
    // Any other value leaves chat as it was.
    if (sameLetters(value, "true")) settings.chat = true;
    if (sameLetters(value, "false")) settings.chat = false;
  } else if (sameLetters(key, "output")) {
    if (usableName(value)) settings.output = std::string(value);
  } else if (sameLetters(key, "mic")) {
    if (usableName(value)) settings.mic = std::string(value);
  } else if (sameLetters(key, "volume")) {
    int volume = -1;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), volume);
    // The end check rejects trailing text such as "50%", and the range check keeps 100 for "150";
    // from_chars also refuses a leading '+'.
    if (error == std::errc() && end == value.data() + value.size() && volume >= 0 && volume <= 100) {
      settings.volume = volume;
    }
  }
}

}  // namespace

SoundSettings parseSoundSettings(std::string_view text) {
  SoundSettings settings;
  bool inSection = false;
  for (std::string_view line : linesOf(text)) {
    std::string_view name;
    if (headerName(line, &name)) {
      // Any other header ends the section, so keys under it are ignored.
      inSection = sameLetters(name, kSection);
      continue;
    }
    std::size_t equals = line.find('=');
    if (!inSection || equals == std::string_view::npos) continue;
    std::string_view key = trimmed(line.substr(0, equals));
    if (key.empty() || key.front() == ';' || key.front() == '#') continue;
    // A key given twice keeps its last usable value, since each call overwrites.
    take(settings, key, trimmed(line.substr(equals + 1)));
  }
  return settings;
}

std::string withSoundSettings(std::string_view text, const SoundSettings& settings) {
  std::string section = "[sound]\n";
  section += "chat=" + std::string(settings.chat ? "true" : "false") + "\n";
  section += "output=" + settings.output + "\n";
  section += "mic=" + settings.mic + "\n";
  section += "volume=" + std::to_string(settings.volume) + "\n";

  std::string out;
  bool inSection = false;
  bool written = false;
  for (std::string_view line : linesOf(text)) {
    std::string_view name;
    if (headerName(line, &name)) {
      inSection = sameLetters(name, kSection);
      // The fresh section goes where the first [sound] header stood; the old lines under it, and
      // under any later [sound] header, are skipped below.
      if (inSection) {
        // A second [sound] section would be read over the first: drop it.
        if (!written) out += section;
        written = true;
        continue;
      }
    }
    if (inSection) continue;
    // Each kept line gets a newline, so text without a final newline gains one; a '\r' before it
    // stays.
    out.append(line);
    out += '\n';
  }
  if (!written) {
    // A blank line separates an appended section, except after empty text or a lone newline; empty
    // text returns the section alone.
    if (!out.empty() && out != "\n") out += '\n';
    out += section;
  }
  return out;
}

std::string soundSettingsPath() {
  const std::string folder = appDataFolder();
  return folder.empty() ? std::string() : folder + "/settings.ini";
}

SoundSettings loadSoundSettings(const std::string& path) {
  ByteSet bytes = readWholeFile(path);
  return parseSoundSettings({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

bool saveSoundSettings(const std::string& path, const SoundSettings& settings) {
  if (path.empty()) return false;  // no home folder: nothing is kept
  ByteSet old;
  // Other sections are kept, so a file that cannot be read is left alone.
  if (!tryReadWholeFile(path, &old)) return false;
  std::string text =
      withSoundSettings({reinterpret_cast<const char*>(old.data()), old.size()}, settings);
  // The folder is made before the write; if either step fails, the result is false.
  return makeFolderFor(path) && replaceFileAtomically(path, ByteSet(text.begin(), text.end()));
}

}  // namespace ravelko
