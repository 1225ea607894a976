/*
 * Reads the board.ini text and edits one cell of it while leaving every other byte as it was.
 * linesOf splits the file into lines that keep their full bytes beside a body without the line
 * end, and every function below works on that list, so edits can copy untouched lines exactly.
 * readBoardText walks the lines with a three-state machine, keeps each cell's first section as a
 * CellCustomisation, and records every skipped line as a problem. The editing functions find a
 * cell's sections with sectionsOf, which ends a section at the next line starting with '[', the
 * same rule reading uses. They then rebuild the text from the lines they keep or replace. Values
 * pass the same whyNot checks when read and, through whyNotStorable, before they are written.
 */
#include "board/board_text.h"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <set>
#include <system_error>

#include "board/sound_library.h"
#include "platform/utf8.h"

namespace ravelko {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kSound = "sound";
constexpr std::string_view kCaption = "caption";
constexpr std::string_view kGain = "gain_db";
constexpr std::string_view kHotkey = "hotkey";

// One line of the file: whole is every byte of it, its line end included;
// body leaves out the line end (LF, or CR LF) and, on the first line, a
// byte order mark.
struct Line {
  std::string_view whole;
  std::string_view body;
};

// Each line ends just after its LF, and a last line without LF runs to the end of the file. An
// empty file gives no lines, and a file ending in LF gives no empty line after it. For example,
// "a\r\nb" gives whole "a\r\n" with body "a", then whole "b" with body "b".
std::vector<Line> linesOf(std::string_view file) {
  std::vector<Line> lines;
  for (std::size_t begin = 0; begin < file.size();) {
    const std::size_t newline = file.find('\n', begin);
    const std::size_t next = newline == std::string_view::npos ? file.size() : newline + 1;
    // The body starts as the whole line and is cut down below, so both views share the file's
    // bytes and stay valid only while the file does.
    Line line{file.substr(begin, next - begin), file.substr(begin, next - begin)};
    if (!line.body.empty() && line.body.back() == '\n') line.body.remove_suffix(1);
    // Only one CR is taken off after the LF; a second CR stays in the body, which is why lineEndOf
    // never reports more than CR LF.
    if (!line.body.empty() && line.body.back() == '\r') line.body.remove_suffix(1);
    // Only the file's first line can carry the mark, so only its body loses it; whole keeps it so
    // that rebuilding the file keeps it too.
    if (begin == 0 && line.body.starts_with(kByteOrderMark))
      line.body.remove_prefix(kByteOrderMark.size());
    lines.push_back(line);
    begin = next;
  }
  return lines;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool isComment(std::string_view line) { return line.starts_with(';') || line.starts_with('#'); }
// Every line that starts with '[' ends the section before it, whether it
// names a cell or not, so reading and editing agree on where sections end.
bool isHeader(std::string_view line) { return line.starts_with('['); }

// Tab counts as a control character here, so a value may not hold one inside it either. Bytes of
// multi-byte UTF-8 characters are 0x80 or more and never match.
bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// A number takes at most three characters, so "007" reads as 7 while "0007" is refused. from_chars
// accepts a leading '-', so "-1" reads and is refused later by CellAddress::valid.
std::optional<int> boardIndex(std::string_view text) {
  text = trimmed(text);
  int value = 0;
  if (text.empty() || text.size() > 3) return std::nullopt;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The cell a header line names, when it names one of the board.
std::optional<CellAddress> headerCell(std::string_view line) {
  // Callers pass a trimmed line. "[ 2 , 5 ]" splits at its first comma into " 2 " and " 5 ", which
  // boardIndex trims. In "[2,5,1]" the column text is "5,1", whose parse stops before the end and
  // is refused.
  if (!line.starts_with('[') || !line.ends_with(']')) return std::nullopt;
  const std::string_view inside = line.substr(1, line.size() - 2);
  const std::size_t comma = inside.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto row = boardIndex(inside.substr(0, comma));
  const auto column = boardIndex(inside.substr(comma + 1));
  if (!row || !column) return std::nullopt;
  const CellAddress cell{*row, *column};
  if (!cell.valid()) return std::nullopt;
  return cell;
}

// One leading '+' is allowed, and the fixed format refuses exponents: "1e3" stops at 'e' and fails
// the end check. A value that parses but is not finite is refused afterwards by whyNotGain.
std::optional<double> gainValue(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Why a value breaks its key's rule, or empty.
std::optional<std::string> whyNotSound(std::string_view path) {
  // The checks run in this order and the first one that fails names the reason, so a relative path
  // with a control character is reported as not absolute.
  if (!isAbsoluteSoundPath(path)) return "sound is not an absolute path";
  if (path.size() > kMaxSoundPathBytes) return "sound is a path longer than the system allows";
  if (!isUtf8(path) || hasControlCharacter(path))
    return "sound holds a character a path here cannot";
  if (path != trimmed(path)) return "sound begins or ends with a blank";
  return std::nullopt;
}

std::optional<std::string> whyNotCaption(std::string_view caption) {
  // The length is counted in characters, not bytes: "我的掌声" is 4 characters in 12 bytes, well under
  // kMaxCaptionCharacters. Text that is not valid UTF-8 gives no count and is reported as holding
  // a control character.
  const auto characters = utf8Characters(caption);
  if (!characters || hasControlCharacter(caption)) return "caption holds a control character";
  if (*characters == 0) return "caption is empty";
  if (*characters > kMaxCaptionCharacters) {
    return "caption is longer than " + std::to_string(kMaxCaptionCharacters) + " characters";
  }
  if (caption != trimmed(caption)) return "caption begins or ends with a blank";
  return std::nullopt;
}

std::optional<std::string> whyNotGain(double gain) {
  // isfinite is needed because every comparison with NaN is false, so the range test alone would
  // let NaN through.
  if (!std::isfinite(gain) || gain < kMinGainDb || gain > kMaxGainDb) {
    return "gain_db is not a number from " + gainText(kMinGainDb) + " to " + gainText(kMaxGainDb);
  }
  return std::nullopt;
}

std::optional<std::string> whyNotHotkey(std::string_view hotkey) {
  if (hotkey.empty()) return "hotkey is empty";
  if (hotkey.size() > kMaxHotkeyBytes)
    return "hotkey is longer than " + std::to_string(kMaxHotkeyBytes) + " bytes";
  if (!isUtf8(hotkey) || hasControlCharacter(hotkey)) return "hotkey holds a control character";
  if (hotkey != trimmed(hotkey)) return "hotkey begins or ends with a blank";
  return std::nullopt;
}

// Takes key = value into cell; returns why not when it cannot.
std::optional<std::string> take(std::string_view key, std::string_view value,
                                CellCustomisation& cell) {
  // A field counts as given only once a value was taken. If the first sound= line of a section was
  // refused, a later valid one in the same section is still taken.
  auto unset = [&](const auto& field) -> std::optional<std::string> {
    if (field) return std::string(key) + " is given twice in its section; the first counts";
    return std::nullopt;
  };
  if (key == kSound) {
    if (auto why = unset(cell.sound); why) return why;
    if (auto why = whyNotSound(value); why) return why;
    cell.sound = std::string(value);
  } else if (key == kCaption) {
    if (auto why = unset(cell.caption); why) return why;
    if (auto why = whyNotCaption(value); why) return why;
    cell.caption = std::string(value);
  } else if (key == kGain) {
    if (auto why = unset(cell.gainDb); why) return why;
    const auto gain = gainValue(value);
    // Text that is not a number is reported with the range message, by passing NaN, which
    // whyNotGain always refuses.
    if (!gain) return whyNotGain(NAN);
    if (auto why = whyNotGain(*gain); why) return why;
    cell.gainDb = *gain;
  } else if (key == kHotkey) {
    if (auto why = unset(cell.hotkey); why) return why;
    if (auto why = whyNotHotkey(value); why) return why;
    cell.hotkey = std::string(value);
  } else {
    // Unknown keys are reported but not removed: the editing functions copy such lines unchanged.
    return "unknown key " + std::string(key) + " (left in the file)";
  }
  return std::nullopt;
}

// The key of a key=value line, or empty when the line is none.
std::optional<std::string_view> keyOf(std::string_view line) {
  // The split is at the first '=', so a value may itself hold '='. The key may be empty ("=x"),
  // which take reports as unknown. A comment such as ";sound=x" gives the key ";sound", which
  // equals no known key.
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return trimmed(line.substr(0, equals));
}

// Where a cell's first section runs in lines: [begin, end), begin its header.
struct Section {
  std::size_t begin, end;
};

// The end is exclusive: it is the next header's index, or lines.size() for the last section of the
// file.
std::size_t sectionEnd(const std::vector<Line>& lines, std::size_t header) {
  std::size_t end = header + 1;
  while (end < lines.size() && !isHeader(trimmed(lines[end].body))) ++end;
  return end;
}

// Every section of the cell, in file order. withoutCell removes them all, while withCellValues
// edits only the first, the one reading counts.
std::vector<Section> sectionsOf(const std::vector<Line>& lines, CellAddress cell) {
  std::vector<Section> sections;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (headerCell(trimmed(lines[i].body)) == cell) sections.push_back({i, sectionEnd(lines, i)});
  }
  return sections;
}

// The line end linesOf took off the body: LF or CR LF, or at the very end of
// the file a lone CR or nothing. Never more: a second CR belongs to the line.
std::string lineEndOf(const Line& line) {
  // "\r\n" is tried before "\n" so that a CR LF ending is kept whole. A lone CR can only be left
  // at the very end of a file whose last line has no LF, as in "x\r".
  for (std::string_view end : {"\r\n", "\n", "\r"}) {
    if (line.whole.ends_with(end)) return std::string(end);
  }
  return {};
}

// The fields values holds, in the order a new section lists them.
std::vector<std::pair<std::string_view, std::string>> entriesOf(const CellCustomisation& values) {
  // Only fields that are set give an entry, so an empty customisation gives none. The gain is
  // written through gainText so that it reads back as the same double.
  std::vector<std::pair<std::string_view, std::string>> entries;
  if (values.sound) entries.emplace_back(kSound, *values.sound);
  if (values.gainDb) entries.emplace_back(kGain, gainText(*values.gainDb));
  if (values.caption) entries.emplace_back(kCaption, *values.caption);
  if (values.hotkey) entries.emplace_back(kHotkey, *values.hotkey);
  return entries;
}

std::string headerOf(CellAddress cell) {
  // For example, row 2 and column 5 give "[2,5]", the form headerCell reads back.
  return "[" + std::to_string(cell.row) + "," + std::to_string(cell.column) + "]";
}

}  // namespace

// to_chars with no format writes the shortest text that reads back exactly: -4.5 gives "-4.5" and
// 20 gives "20". If the buffer were too small, the result is an empty string.
std::string gainText(double gainDb) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, gainDb);
  return error == std::errc() ? std::string(buffer, end) : std::string();
}

BoardReading readBoardText(std::string_view file) {
  BoardReading reading;
  // beforeSections holds until the first header; inCell collects key lines into values; skipping
  // ignores the lines of a bad or repeated section.
  enum class State { beforeSections, inCell, skipping } state = State::beforeSections;
  CellAddress cell;
  CellCustomisation values;
  // Cells whose first section held nothing valid are remembered as well, so a later section of the
  // same cell still counts as a repeat.
  std::set<CellAddress> seen;
  auto finishCell = [&] {
    if (state == State::inCell && !values.empty()) reading.cells.emplace(cell, values);
  };
  const std::vector<Line> lines = linesOf(file);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = trimmed(lines[i].body);
    auto problem = [&](std::string reason) {
      // Line numbers count from 1. The text is the untrimmed body, without its line end or the
      // byte order mark.
      reading.problems.push_back({i + 1, std::string(lines[i].body), std::move(reason)});
    };
    // Blank lines are skipped in every state and are never a problem.
    if (line.empty()) continue;
    // Headers first, whatever bytes they hold, so that reading and editing
    // end sections at the same lines.
    if (isHeader(line)) {
      // The section before this header is stored before state changes, since finishCell only
      // stores in the inCell state.
      finishCell();
      const auto named = headerCell(line);
      // The default is to skip; only a valid, first-seen cell switches to collecting below.
      state = State::skipping;
      if (!named) {
        problem("not a cell of the board ([row,column], each 1 to 7); its section is skipped");
      } else if (!seen.insert(*named).second) {
        problem("a second section of the cell; only the first counts");
      } else {
        state = State::inCell;
        cell = *named;
        // Values are cleared for the new cell; the previous cell was already stored by finishCell.
        values = {};
      }
      continue;
    }
    // Lines of a skipped section raise no problems of their own: the header's one problem covers
    // them.
    if (state == State::skipping) continue;
    // The UTF-8 check comes before the comment check, so a comment holding invalid bytes is still
    // reported.
    if (!isUtf8(line)) {
      problem("not UTF-8 text");
      continue;
    }
    if (isComment(line)) continue;
    const auto key = keyOf(line);
    if (!key) {
      problem("neither a [row,column] header nor key=value");
    } else if (state == State::beforeSections) {
      problem("stands before any [row,column] section");
    } else if (auto why = take(*key, trimmed(line.substr(line.find('=') + 1)), values); why) {
      problem(*why);
    }
  }
  // The last section has no header after it to store it, so it is stored here.
  finishCell();
  return reading;
}

// Fields are checked in the order sound, gain, caption, hotkey, and the first failure stops the
// checks. An empty customisation always passes.
std::optional<std::string> whyNotStorable(const CellCustomisation& values) {
  std::optional<std::string> why;
  if (values.sound) why = whyNotSound(*values.sound);
  if (!why && values.gainDb) why = whyNotGain(*values.gainDb);
  if (!why && values.caption) why = whyNotCaption(*values.caption);
  if (!why && values.hotkey) why = whyNotHotkey(*values.hotkey);
  return why;
}

std::string withCellValues(std::string_view file, CellAddress cell,
                           const CellCustomisation& values) {
  const std::vector<Line> lines = linesOf(file);
  const auto entries = entriesOf(values);
  const std::vector<Section> sections = sectionsOf(lines, cell);
  std::string out;
  // With no section for the cell, the file is copied as is and a new section is added at its end,
  // written with LF line ends.
  if (sections.empty()) {
    out = file;
    if (!out.empty() && !out.ends_with('\n')) out += '\n';
    // A blank line is put between the existing text and the new header unless the last line is
    // already blank. For example, "a" becomes "a\n\n[2,5]\n" followed by the entries, while an
    // empty file gets only the header and entries.
    if (!lines.empty() && !trimmed(lines.back().body).empty()) out += '\n';
    out += headerOf(cell) + "\n";
    for (const auto& [key, value] : entries) out += std::string(key) + "=" + value + "\n";
    return out;
  }
  // Only the first section is edited, since reading ignores the others.
  const Section section = sections.front();
  // Each entry replaces the first line of its key and drops the others;
  // entries whose key has no line go after the section's last non-blank line.
  std::vector<std::optional<std::string>> replaced(lines.size());
  std::vector<bool> dropped(lines.size(), false);
  std::string added;
  for (const auto& [key, value] : entries) {
    bool placed = false;
    for (std::size_t i = section.begin + 1; i < section.end; ++i) {
      // Lines without '=' give no key and never match. Keys that values does not hold are never
      // looked at, so their lines stay as they are.
      if (dropped[i] || keyOf(trimmed(lines[i].body)) != key) continue;
      if (placed) {
        dropped[i] = true;
      } else {
        // The replacement keeps the line end of the line it replaces, so a CR LF file stays CR LF
        // there.
        replaced[i] = std::string(key) + "=" + value + lineEndOf(lines[i]);
        placed = true;
      }
    }
    if (!placed) added += std::string(key) + "=" + value + "\n";
  }
  // Starting at the header, the new keys go right after the header when the section has no other
  // non-blank line. Otherwise they go after its last non-blank line, which may be a comment or an
  // unknown key, so trailing blank lines stay before the next header.
  std::size_t last = section.begin;
  for (std::size_t i = section.begin + 1; i < section.end; ++i) {
    if (!dropped[i] && !trimmed(lines[i].body).empty()) last = i;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (dropped[i]) continue;
    out += replaced[i] ? std::string_view(*replaced[i]) : lines[i].whole;
    if (i == last && !added.empty()) {
      // When that line was the last of the file and had no line end, one is added before the new
      // keys.
      if (!out.ends_with('\n')) out += '\n';
      out += added;
    }
  }
  return out;
}

std::string withoutCellFields(std::string_view file, CellAddress cell,
                              std::initializer_list<CellField> fields) {
  std::vector<std::string_view> keys;
  for (CellField field : fields) {
    switch (field) {
      case CellField::sound:
        // Removing the sound removes its gain with it, since the gain was set for that sound.
        keys.insert(keys.end(), {kSound, kGain});
        break;
      case CellField::caption:
        keys.push_back(kCaption);
        break;
      case CellField::hotkey:
        keys.push_back(kHotkey);
        break;
    }
  }
  const std::vector<Line> lines = linesOf(file);
  std::vector<bool> dropped(lines.size(), false);
  bool keyLeft = false;
  for (const Section& section : sectionsOf(lines, cell)) {
    for (std::size_t i = section.begin + 1; i < section.end; ++i) {
      const std::string_view body = trimmed(lines[i].body);
      const auto key = keyOf(body);
      // Comments are passed over even when they hold '=', and so are lines with no '='; neither
      // counts as a key left.
      if (!key || body.starts_with(';') || body.starts_with('#')) continue;
      if (std::find(keys.begin(), keys.end(), *key) != keys.end()) {
        dropped[i] = true;
      } else {
        // Any other key, known, unknown or refused, in any of the cell's sections keeps the
        // sections in place.
        keyLeft = true;
      }
    }
  }
  // With no key left, the whole cell goes, headers and comments included. A cell with no section
  // also takes this path and comes back unchanged.
  if (!keyLeft) return withoutCell(file, cell);
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!dropped[i]) out += lines[i].whole;
  }
  return out;
}

std::string withoutCell(std::string_view file, CellAddress cell) {
  const std::vector<Line> lines = linesOf(file);
  std::vector<bool> dropped(lines.size(), false);
  for (const Section& section : sectionsOf(lines, cell)) {
    // Each section runs from its header up to the next header, so the comments and blank lines
    // inside it go with it.
    for (std::size_t i = section.begin; i < section.end; ++i) dropped[i] = true;
  }
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!dropped[i]) out += lines[i].whole;
  }
  // A byte order mark belongs to the file, not to the section that may have
  // begun with it.
  if (file.starts_with(kByteOrderMark) && !out.starts_with(kByteOrderMark)) {
    // Only the bytes of the mark are put back, and only when the original file began with them.
    out.insert(0, kByteOrderMark);
  }
  return out;
}

}  // namespace ravelko
