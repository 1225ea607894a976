/*
 * Parses argv into one CommandLine. No arguments runs the board, a single flag names a command,
 * and --play takes its cell either as the next argument or after '='. play() decides between a
 * grid position and a caption: text with a comma whose two sides are both digits is a position,
 * and anything else, such as '1,x', is a caption. Every failure becomes a Bad line carrying the
 * message to print.
 */
#include "remote/command_line.h"

#include <cctype>
#include <string_view>

#include "remote/control_protocol.h"

namespace ravelko {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Digits only: their value, which stops growing past 999 (no overflow, and
// out of the grid all the same); -1 for anything else.
int smallNumber(std::string_view s) {
  s = trimmed(s);
  if (s.empty()) return -1;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    // Once n reaches 1000 it stays put: "12345" goes 1, 12, 123, 1234 and then stays 1234, which
    // is still outside the grid.
    n = n < 1000 ? n * 10 + (c - '0') : n;
  }
  return n;
}

CommandLine bad(std::string problem) {
  CommandLine line;
  line.kind = CommandLine::Kind::Bad;
  line.problem = std::move(problem);
  return line;
}

CommandLine play(std::string_view what) {
  if (trimmed(what).empty()) return bad("--play needs a cell: R,C or its caption");
  const auto comma = what.find(',');
  if (comma != std::string_view::npos) {
    const int row = smallNumber(what.substr(0, comma));
    const int column = smallNumber(what.substr(comma + 1));
    // Each side is trimmed first, so " 2 , 3 " is row 2, column 3; a -1 from either side falls
    // through to the caption path.
    if (row >= 0 && column >= 0) {
      if (row < 1 || row > kGridSize || column < 1 || column > kGridSize) {
        return bad("no cell " + std::string(what) + ": rows and columns go from 1 to 7");
      }
      CommandLine line;
      line.kind = CommandLine::Kind::PlayCell;
      line.row = row;
      line.column = column;
      return line;
    }
  }
  if (!fitsOneRequestLine(what)) return bad("that caption cannot be any cell's");
  CommandLine line;
  line.kind = CommandLine::Kind::PlayCaption;
  // Kept untrimmed, because the board compares captions byte for byte and surrounding spaces
  // count.
  line.caption = std::string(what);
  return line;
}

CommandLine alone(CommandLine::Kind kind) {
  CommandLine line;
  line.kind = kind;
  return line;
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  if (argc <= 1) return alone(CommandLine::Kind::RunBoard);
  const std::string_view first = argv[1];
  const int rest = argc - 2;
  // Commands other than --play accept nothing after them, so "--list x" is Bad rather than
  // ignoring x.
  auto only = [&](CommandLine::Kind kind) {
    return rest == 0 ? alone(kind) : bad(std::string(first) + " takes nothing after it");
  };
  if (first == "--help" || first == "-h") return only(CommandLine::Kind::Help);
  if (first == "--pause") return only(CommandLine::Kind::Pause);
  if (first == "--list") return only(CommandLine::Kind::List);
  if (first == "--play") {
    if (rest != 1) return bad("--play takes one cell: R,C or its caption");
    return play(argv[2]);
  }
  constexpr std::string_view kPlayIs = "--play=";
  // "--play=R,C" carries its cell in the same argument, so nothing may follow it; a bare "--play="
  // reaches play() empty and gets the needs-a-cell message.
  if (first.starts_with(kPlayIs)) {
    if (rest != 0) return bad("--play takes one cell: R,C or its caption");
    return play(first.substr(kPlayIs.size()));
  }
  return bad("unknown argument: " + std::string(first));
}

std::string usageText() {
  return "Usage: ravelko                 run the board, or raise the one already running\n"
         "       ravelko --play R,C      click the cell at row R, column C (1 to 7) of the board\n"
         "       ravelko --play CAPTION  click the cell whose caption this is\n"
         "       ravelko --pause         click 暂停\n"
         "       ravelko --list          list the cells: R,C, caption and hotkey, tab-separated\n"
         "       ravelko --help          show this text\n"
         "The commands act on the board already running in this session and print nothing when\n"
         "they succeed. Exit status: 0 done; 1 no board running, or the board refused or did not\n"
         "answer (said on standard error); 2 bad arguments.\n";
}

}  // namespace ravelko
