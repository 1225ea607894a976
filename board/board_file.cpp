/*
 * Reads and edits board.ini afresh on each call: readAll parses the whole file with readBoardText
 * and reports its bad lines through said_, while every write goes through change, which hands a
 * text edit to updateFile and maps its ReplaceResult to a BoardWrite. The set methods first check
 * values with whyNotStorable; clear and reset only choose the edit.
 */
#include "board/board_file.h"

#include <optional>
#include <utility>

#include "board/board_text.h"
#include "platform/app_data.h"

namespace ravelko {
namespace {

// At most this many problems are said per read; the rest are counted.
constexpr std::size_t kProblemsSaid = 20;
// Longest piece of a bad line that is shown.
constexpr std::size_t kShownBytes = 120;

std::string_view viewOf(const ByteSet& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A line as it can be shown on a terminal: control bytes and bytes that are
// not UTF-8 text as \xNN, cut short when long.
std::string shown(std::string_view line) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < line.size() && i < kShownBytes; ++i) {
    const auto byte = static_cast<unsigned char>(line[i]);
    // Escapes bytes below 0x20, 0x7F and the backslash itself, so an escape in the output cannot
    // be mistaken for text; byte 0x1B becomes \x1B from kHex[1] and kHex[11]. Every other byte,
    // multibyte UTF-8 included, passes through as it is.
    if (byte < 0x20 || byte == 0x7F || byte == '\\') {
      out += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 15];
    } else {
      out += static_cast<char>(byte);
    }
  }
  // A 200-byte line shows its first 120 bytes followed by the dots.
  if (line.size() > kShownBytes) out += "...";
  return out;
}

BoardWrite writeResultOf(ReplaceResult result) {
  switch (result) {
    // unchanged means the edit left the text as it was; the file already holds the change, so it
    // counts as written.
    case ReplaceResult::replaced:
    case ReplaceResult::unchanged:
      return BoardWrite::written;
    case ReplaceResult::readOnlyFile:
      return BoardWrite::readOnlyFile;
    case ReplaceResult::readOnlyFolder:
      return BoardWrite::readOnlyFolder;
    case ReplaceResult::busy:
      return BoardWrite::busy;
    case ReplaceResult::unreadable:
      return BoardWrite::unreadable;
    case ReplaceResult::failed:
      // failed, and any value outside the listed cases, end as BoardWrite::failed.
      break;
  }
  return BoardWrite::failed;
}

}  // namespace

BoardFile::BoardFile(std::string iniPath) : iniPath_(std::move(iniPath)) {}

std::string BoardFile::defaultPath() {
  const std::string folder = appDataFolder();
  // An empty path makes the BoardFile read no changes and refuse writes with noHomeFolder.
  return folder.empty() ? std::string() : folder + "/board.ini";
}

BoardCustomisation BoardFile::readAll(FileStamp* stamp) const {
  // The stamp is taken before the bytes are read, so a write landing between the two can only
  // leave the stamp older than the text returned.
  if (stamp != nullptr) *stamp = iniPath_.empty() ? FileStamp{} : stampOf(iniPath_);
  if (iniPath_.empty()) return {};
  ByteSet bytes;
  if (!tryReadWholeFile(iniPath_, &bytes)) {
    said_.say(iniPath_ + " unreadable", iniPath_ + " cannot be read; the board is the shipped one");
    return {};
  }
  BoardReading reading = readBoardText(viewOf(bytes));
  std::size_t said = 0, more = 0;
  for (const BoardProblem& problem : reading.problems) {
    // Path, text and reason together form the key, so the same bad line in the same file is said
    // once per object, across reads too.
    const std::string key = iniPath_ + "\n" + problem.text + "\n" + problem.reason;
    if (said == kProblemsSaid) {
      ++more;  // counted whether said before or not: the count is the news
      continue;
    }
    // said counts only lines said now, so lines said on an earlier read do not use up the
    // kProblemsSaid allowance.
    if (said_.say(key, iniPath_ + " line " + std::to_string(problem.line) +
                           " skipped: " + problem.reason + ": " + shown(problem.text))) {
      ++said;
    }
  }
  if (more > 0) {
    const std::string message =
        iniPath_ + ": " + std::to_string(more) + " more lines that cannot be read are skipped";
    // The message is its own key: the same count is said once, a different count again.
    said_.say(message, message);
  }
  return std::move(reading.cells);
}

BoardWrite BoardFile::change(CellAddress cell,
                             const std::function<std::string(std::string_view)>& edit,
                             UpdateStamps* stamps) const {
  if (iniPath_.empty()) {
    said_.say("no home", "there is no home folder, so the board's changes are not kept");
    return BoardWrite::noHomeFolder;
  }
  // An invalid cell is refused before its folder is made or the file touched.
  if (!cell.valid()) return BoardWrite::invalidValue;
  makeFolderFor(iniPath_);
  UpdateStamps found;
  const ReplaceResult result = updateFile(
      iniPath_,
      [&](const ByteSet& old) -> std::optional<ByteSet> {
        const std::string updated = edit(viewOf(old));
        // nullopt tells updateFile there is nothing to replace when the edit leaves the text as it
        // was.
        if (updated == viewOf(old)) return std::nullopt;
        return ByteSet(updated.begin(), updated.end());
      },
      kLockWait, &found);
  const BoardWrite written = writeResultOf(result);
  // stamps is filled only on written, so a caller's earlier stamps survive a refused write.
  if (written == BoardWrite::written && stamps != nullptr) *stamps = found;
  return written;
}

BoardWrite BoardFile::set(CellAddress cell, const CellCustomisation& values,
                          UpdateStamps* stamps) const {
  // Checked before the file is touched; the reason is the key, so each distinct reason is said
  // once per object.
  if (auto why = whyNotStorable(values); why) {
    said_.say(*why, "not kept in " + iniPath_ + ": " + *why);
    return BoardWrite::invalidValue;
  }
  return change(
      cell, [&](std::string_view old) { return withCellValues(old, cell, values); }, stamps);
}

BoardWrite BoardFile::setSound(CellAddress cell, const std::string& soundPath, double gainDb,
                               UpdateStamps* stamps) const {
  return set(cell, {.sound = soundPath, .gainDb = gainDb}, stamps);
}

BoardWrite BoardFile::setCaption(CellAddress cell, const std::string& caption,
                                 UpdateStamps* stamps) const {
  return set(cell, {.caption = caption}, stamps);
}

BoardWrite BoardFile::setHotkey(CellAddress cell, const std::string& hotkey,
                                UpdateStamps* stamps) const {
  return set(cell, {.hotkey = hotkey}, stamps);
}

BoardWrite BoardFile::clear(CellAddress cell, std::initializer_list<CellField> fields,
                            UpdateStamps* stamps) const {
  return change(
      cell, [&](std::string_view old) { return withoutCellFields(old, cell, fields); }, stamps);
}

BoardWrite BoardFile::reset(CellAddress cell, UpdateStamps* stamps) const {
  return change(
      cell, [&](std::string_view old) { return withoutCell(old, cell); }, stamps);
}

}  // namespace ravelko
