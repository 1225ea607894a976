/*
 * Turns one parsed request into its reply text by calling the board's commands. Every case ends in
 * okLine() or errorLine(), and a listing puts one data line per cell before the closing ok.
 */
#include "remote/board_answer.h"

#include <vector>

namespace ravelko {
namespace {

std::string listing(const std::vector<BoardCell>& cells) {
  std::string out;
  for (const BoardCell& cell : cells) {
    out += dataLine(std::to_string(cell.row) + "," + std::to_string(cell.column) + "\t" +
                    cell.caption + "\t" + cell.hotkey);
  }
  return out;
}

}  // namespace

std::string answerRequest(const ControlRequest& request, const BoardCommands& board) {
  using enum ControlRequest::Kind;
  switch (request.kind) {
    case PlayCell:
      board.click(request.row, request.column);
      return okLine();
    // The first cell whose caption equals the request's byte for byte is clicked; later cells with
    // the same caption are never reached.
    case PlayCaption:
      for (const BoardCell& cell : board.cells()) {
        if (cell.caption == request.caption) {
          board.click(cell.row, cell.column);
          return okLine();
        }
      }
      return errorLine("no cell is captioned \"" + request.caption + "\"");
    case Pause:
      board.pause();
      return okLine();
    case List:
      return listing(board.cells()) + okLine();
    case Raise:
      board.raise();
      return okLine();
    case Unknown:
      break;
  }
  return errorLine("unknown command");
}

}  // namespace ravelko
