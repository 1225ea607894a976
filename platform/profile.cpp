#include "platform/profile.h"

#include <optional>

#include "platform/file_io.h"

namespace ravelko {

std::size_t characterLength(std::string_view text, std::size_t pos) {
  bool lead = static_cast<unsigned char>(text[pos]) >= 0x80;
  return lead && pos + 1 < text.size() && text[pos + 1] != '\0' ? 2 : 1;
}

std::size_t findFirst(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty()) return std::string_view::npos;
  for (std::size_t pos = from; pos < text.size(); pos += characterLength(text, pos)) {
    if (text.compare(pos, needle.size(), needle) == 0) return pos;
  }
  return std::string_view::npos;
}

std::size_t findLast(std::string_view text, std::string_view needle) {
  std::size_t last = std::string_view::npos;
  for (std::size_t pos = findFirst(text, needle); pos != std::string_view::npos;
       pos = findFirst(text, needle, pos + characterLength(text, pos))) {
    last = pos;
  }
  return last;
}

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = findFirst(text, separator); at != std::string_view::npos;
       at = findFirst(text, separator, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

std::string_view upToFirstZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

namespace {

constexpr std::string_view kLineEnd = "\r\n";

bool isBlankByte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte >= 1 && byte <= 32;
}

// Blank bytes never occur inside a two-byte character (its second byte is at
// least 0x40), so trimming them byte-wise cannot split one.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlankByte(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlankByte(text.back())) text.remove_suffix(1);
  return text;
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Folding bytes one by one would also fold second bytes of two-byte characters
// that happen to be letters, and make different characters equal.
bool sameName(std::string_view a, std::string_view b) {
  a = trimmed(a);
  b = trimmed(b);
  if (a.size() != b.size()) return false;
  for (std::size_t pos = 0; pos < a.size();) {
    std::size_t length = characterLength(a, pos);
    if (length != characterLength(b, pos)) return false;
    if (length == 1 ? asciiLower(a[pos]) != asciiLower(b[pos])
                    : a.compare(pos, length, b, pos, length) != 0) {
      return false;
    }
    pos += length;
  }
  return true;
}

// Every entry line holds an '=', so a line with one is never a header: an
// entry whose name begins with '[' ("[01] Dog=...") stays an entry, while a
// hand-written header with a comment after its ']' stays a header.
std::optional<std::string_view> sectionNameOf(std::string_view line) {
  if (findFirst(line, "=") != std::string_view::npos) return std::nullopt;
  std::size_t open = 0;
  while (open < line.size() && isBlankByte(line[open])) ++open;
  if (open == line.size() || line[open] != '[') return std::nullopt;
  std::size_t close = findFirst(line, "]", open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(open + 1, close - open - 1);
}

bool sameKey(std::string_view a, std::string_view b, KeyMatch match) {
  return match == KeyMatch::exact ? a == b : sameName(a, b);
}

bool blankKey(std::string_view key, KeyMatch match) {
  return match == KeyMatch::exact ? key.empty() : trimmed(key).empty();
}

// Where a key stands, or would go, in a profile text.
struct Place {
  bool sectionFound = false;
  std::size_t insertAt = 0;          // after the section's last non-blank line
  bool insertAfterOpenLine = false;  // that line has no CR LF of its own
  bool textEndsOpen = false;         // the text's last line has no CR LF
  std::optional<std::size_t> entryBegin, entryEnd, valueBegin;
};

Place locate(std::string_view text, std::string_view section, std::string_view key,
             KeyMatch match) {
  Place place;
  bool inSection = false;
  for (std::size_t begin = 0; begin < text.size();) {
    std::size_t lineEnd = findFirst(text, kLineEnd, begin);
    bool open = lineEnd == std::string_view::npos;
    std::size_t end = open ? text.size() : lineEnd;
    std::size_t next = open ? text.size() : lineEnd + kLineEnd.size();
    std::string_view line = text.substr(begin, end - begin);
    place.textEndsOpen = open;

    if (auto name = sectionNameOf(line)) {
      if (inSection) break;
      if (!place.sectionFound && sameName(*name, section)) {
        place.sectionFound = inSection = true;
        place.insertAt = next;
        place.insertAfterOpenLine = open;
      }
    } else if (inSection) {
      if (!trimmed(line).empty()) {
        place.insertAt = next;
        place.insertAfterOpenLine = open;
      }
      std::size_t equals = findFirst(line, "=");
      if (equals != std::string_view::npos && sameKey(line.substr(0, equals), key, match)) {
        place.entryBegin = begin;
        place.entryEnd = end;
        place.valueBegin = begin + equals + 1;
        break;
      }
    }
    begin = next;
  }
  return place;
}

std::string_view viewOf(const ByteSet& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Ends the open last line of text, which out ends with. A lone lead byte at
// the end of that line would take the CR for its second byte and hide the
// line end, making the next line part of this one, so it gets a CR of its own.
void endOpenLine(std::string_view text, std::string& out) {
  if (findLast(std::string(text).append(kLineEnd), kLineEnd) != text.size()) out.push_back('\r');
  out.append(kLineEnd);
}

Text cutToBuffer(std::string_view value, std::size_t bufferSize) {
  return bufferSize == 0 ? Text() : Text(value.substr(0, bufferSize - 1));
}

}  // namespace

std::string withProfileString(std::string_view file, std::string_view section, std::string_view key,
                              std::string_view value, KeyMatch match) {
  if (trimmed(section).empty() || blankKey(key, match)) return std::string(file);
  std::string_view text = upToFirstZero(file);
  std::string_view rest = file.substr(text.size());
  std::string entry = std::string(key) + "=" + std::string(value);
  Place place = locate(text, section, key, match);

  std::string out;
  if (place.entryBegin) {
    out.append(text.substr(0, *place.entryBegin))
        .append(entry)
        .append(text.substr(*place.entryEnd));
  } else if (place.sectionFound) {
    out.append(text.substr(0, place.insertAt));
    if (place.insertAfterOpenLine) endOpenLine(text, out);
    out.append(entry).append(kLineEnd).append(text.substr(place.insertAt));
  } else {
    out.append(text);
    if (place.textEndsOpen) endOpenLine(text, out);
    out.append("[").append(section).append("]").append(kLineEnd);
    out.append(entry).append(kLineEnd);
  }
  out.append(rest);
  return out;
}

Text profileString(std::string_view file, std::string_view section, std::string_view key,
                   std::string_view fallback, std::size_t bufferSize, KeyMatch match) {
  if (trimmed(section).empty() || blankKey(key, match)) return cutToBuffer(fallback, bufferSize);
  std::string_view text = upToFirstZero(file);
  Place place = locate(text, section, key, match);
  if (!place.entryBegin) return cutToBuffer(fallback, bufferSize);
  return cutToBuffer(text.substr(*place.valueBegin, *place.entryEnd - *place.valueBegin),
                     bufferSize);
}

bool writeProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
  if (trimmed(section).empty() || trimmed(key).empty()) return false;
  ByteSet old;
  if (!tryReadWholeFile(path, &old)) return false;
  std::string updated = withProfileString(viewOf(old), section, key, value);
  return replaceFileAtomically(path, ByteSet(updated.begin(), updated.end()));
}

Text readProfileString(std::string_view section, std::string_view key, std::string_view fallback,
                       std::size_t bufferSize, const std::string& path) {
  return profileString(viewOf(readWholeFile(path)), section, key, fallback, bufferSize);
}

}  // namespace ravelko
