// The text of board.ini: reading the cells it changes, and editing one cell
// while every other byte stays as the host left it.
//
// Format (UTF-8; lines end with LF, or CR LF in a file edited elsewhere):
//
//   [2,5]                        a changed cell: row, column, each 1 to 7
//   sound=/home/me/.local/share/ravelko/sounds/0123456789abcdef.wav
//   gain_db=-4.5
//   caption=我的掌声
//   hotkey=Ctrl+5
//
// Blanks (spaces, tabs) around keys, values and a header's numbers are left
// out. Blank lines and lines starting with ';' or '#' are comments. Keys are
// lower case. Values must be:
//   sound    an absolute path, at most kMaxSoundPathBytes bytes
//   caption  1 to kMaxCaptionCharacters characters
//   gain_db  a decimal number from kMinGainDb to kMaxGainDb ('.' as the point)
//   hotkey   1 to kMaxHotkeyBytes bytes
// and none may hold a control character.
//
// What cannot be read is skipped, never more: a line that is not UTF-8, not a
// header, comment or key=value, stands before any header, has an unknown key,
// repeats a key of its section (the first counts) or has a value out of its
// rule is one problem, and the cell keeps its other keys. A header that is
// not a cell of the board, or repeats a cell (the first section counts), is
// one problem, and its section's lines are skipped with it.
//
// Edits touch only the lines of the cell they change: comments, unknown keys
// (a newer program's, kept for it) and even lines that cannot be read stay
// byte for byte.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/cell_customisation.h"

namespace ravelko {

constexpr std::size_t kMaxSoundPathBytes = 4095;

// A line of board.ini that was skipped, and why.
struct BoardProblem {
  std::size_t line = 0;  // from 1
  std::string text;      // the line as it stands, without its line end
  std::string reason;    // a lower-case English phrase
  bool operator==(const BoardProblem&) const = default;
};

struct BoardReading {
  BoardCustomisation cells;  // no empty customisation among them
  std::vector<BoardProblem> problems;
};

BoardReading readBoardText(std::string_view file);

// Why values cannot be stored (the first field that breaks its rule, named),
// or empty when every field it holds can be.
std::optional<std::string> whyNotStorable(const CellCustomisation& values);

// file with each field that values holds set in the cell's section (made at
// the end when there is none); the cell's other keys stay.
// REQUIRES: cell.valid() and !whyNotStorable(values).
std::string withCellValues(std::string_view file, CellAddress cell,
                           const CellCustomisation& values);

// file without any section of the cell: the cell is the shipped one again.
std::string withoutCell(std::string_view file, CellAddress cell);

// The fields of a cell that a change may take away.
enum class CellField { sound, caption, hotkey };

// file without those fields in the cell's sections (the sound with its
// gain); a section left with no key at all goes with its header. Comments
// and other keys stay.
std::string withoutCellFields(std::string_view file, CellAddress cell,
                              std::initializer_list<CellField> fields);

// The gain as board.ini holds it: the shortest text that reads back as gainDb.
std::string gainText(double gainDb);

}  // namespace ravelko
