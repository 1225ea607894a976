// What the program was asked on its command line: to run the board (no
// arguments), or one command for the board that is already running.
#pragma once

#include <string>

namespace ravelko {

struct CommandLine {
  enum class Kind {
    RunBoard,     // no arguments
    PlayCell,     // --play R,C
    PlayCaption,  // --play CAPTION
    Pause,        // --pause
    List,         // --list
    Help,         // --help, -h
    Bad,          // anything else; problem says what
  };
  Kind kind = Kind::RunBoard;
  int row = 0, column = 0;  // PlayCell: 1..7 each
  std::string caption;      // PlayCaption: as given (UTF-8, one line)
  std::string problem;      // Bad
};

// Reads argv[1..argc-1]. One command per call; an argument that looks like
// R,C but lies outside the 7 x 7 grid is Bad, not a caption.
CommandLine parseCommandLine(int argc, const char* const* argv);

// The usage text, ending in a newline.
std::string usageText();

}  // namespace ravelko
