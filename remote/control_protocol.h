// The line protocol between a command and the running board, over the
// control socket. Text is UTF-8; every line ends in '\n'.
//
//   request:  "play R,C" | "play-caption CAPTION" | "pause" | "list" | "raise"
//   reply:    any number of "line TEXT" (the listing), then "ok" or "error MESSAGE"
//
// Both sides bound what they read: a line longer than kMaxLineBytes ends the
// connection, and so do more than kMaxRequestsPerConnection requests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravelko {

// The board's first page: rows and columns from 1 to kGridSize.
inline constexpr int kGridSize = 7;
inline constexpr std::size_t kMaxLineBytes = 1024;
inline constexpr int kMaxRequestsPerConnection = 8;
// A command's reply, with every data line, fits in this many bytes.
inline constexpr std::size_t kMaxReplyBytes = 64 * 1024;

struct ControlRequest {
  enum class Kind { PlayCell, PlayCaption, Pause, List, Raise, Unknown };
  Kind kind = Kind::Unknown;
  int row = 0, column = 0;  // PlayCell
  std::string caption;      // PlayCaption
};

// The request as one line, '\n' included.
// REQUIRES: a PlayCaption's caption fits one request line (fitsOneRequestLine).
std::string requestLine(const ControlRequest& request);
// A request line without its '\n'; Unknown when it is no request.
ControlRequest parseRequestLine(std::string_view line);
// True when a caption can travel in a request: no line break, not too long.
bool fitsOneRequestLine(std::string_view caption);

std::string dataLine(std::string_view text);  // text's tabs kept, line breaks made spaces
std::string okLine();
std::string errorLine(std::string_view message);

// Splits incoming bytes into lines, holding at most kMaxLineBytes of a line
// not yet ended.
class LineReader {
 public:
  // Adds bytes. False when a line grew past the bound: the reader is then
  // spent and the connection should end.
  bool add(std::string_view bytes);
  // The next whole line without its '\n', or nullopt.
  std::optional<std::string> next();

 private:
  std::string pending_;
  bool spent_ = false;
};

}  // namespace ravelko
