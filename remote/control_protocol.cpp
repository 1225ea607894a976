/*
 * Turns control requests and replies into single '\n'-ended text lines, and back. requestLine and
 * parseRequestLine mirror each other for the five request kinds. dataLine, okLine and errorLine
 * build the reply lines, and flatten line breaks so one message cannot turn into two lines.
 * LineReader buffers received bytes and hands out whole lines through next(). It marks itself
 * spent once the unended tail grows past kMaxLineBytes.
 */
#include "remote/control_protocol.h"

namespace ravelko {
namespace {

constexpr std::string_view kPlay = "play ";
constexpr std::string_view kPlayCaption = "play-caption ";
constexpr std::string_view kLine = "line ";
constexpr std::string_view kError = "error ";

// A row or column: 1 to kGridSize; -1 for anything else.
int gridIndex(char c) { return c >= '1' && c < '1' + kGridSize ? c - '0' : -1; }

std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

}  // namespace

std::string requestLine(const ControlRequest& request) {
  using enum ControlRequest::Kind;
  switch (request.kind) {
    case PlayCell:
      return std::string(kPlay) + std::to_string(request.row) + "," +
             std::to_string(request.column) + "\n";
    case PlayCaption:
      return std::string(kPlayCaption) + request.caption + "\n";
    case Pause:
      return "pause\n";
    case List:
      return "list\n";
    case Raise:
      return "raise\n";
    case Unknown:
      break;
  }
  // Unknown, or any value outside the enum, gives "?\n", which parseRequestLine reads back as
  // Unknown.
  return "?\n";
}

ControlRequest parseRequestLine(std::string_view line) {
  using enum ControlRequest::Kind;
  ControlRequest request;
  if (line == "pause") {
    request.kind = Pause;
  } else if (line == "list") {
    request.kind = List;
  } else if (line == "raise") {
    request.kind = Raise;
  } else if (line.starts_with(kPlayCaption)) {
    request.kind = PlayCaption;
    request.caption = std::string(line.substr(kPlayCaption.size()));
  } else if (line.starts_with(kPlay) && line.size() == kPlay.size() + 3 &&
             line[kPlay.size() + 1] == ',' && gridIndex(line[kPlay.size()]) > 0 &&
             gridIndex(line[kPlay.size() + 2]) > 0) {
    // Only exactly "play R,C" with single digits 1 to 7 matches. "play 3,5" is 8 bytes and gives
    // row 3, column 5, while "play 0,5", "play 8,1" and "play 10,2" stay Unknown.
    request.kind = PlayCell;
    request.row = gridIndex(line[kPlay.size()]);
    request.column = gridIndex(line[kPlay.size() + 2]);
  }
  return request;
}

bool fitsOneRequestLine(std::string_view caption) {
  // The prefix is 13 bytes, so a caption of up to 1010 bytes passes (1023 bytes before '\n'), and
  // 1011 fails.
  return caption.size() + kPlayCaption.size() < kMaxLineBytes &&
         caption.find_first_of("\r\n") == std::string_view::npos;
}

std::string dataLine(std::string_view text) { return std::string(kLine) + oneLine(text) + "\n"; }

std::string okLine() { return "ok\n"; }

std::string errorLine(std::string_view message) {
  return std::string(kError) + oneLine(message) + "\n";
}

bool LineReader::add(std::string_view bytes) {
  if (spent_) return false;
  pending_.append(bytes);
  // Only the unended tail counts: whole lines are taken by next().
  const auto lastBreak = pending_.rfind('\n');
  const std::size_t tail =
      lastBreak == std::string::npos ? pending_.size() : pending_.size() - lastBreak - 1;
  // With no break at all, a 1025-byte buffer fails here. Once spent_ is set, every later add
  // returns false without storing anything.
  if (tail > kMaxLineBytes) {
    spent_ = true;
    pending_.clear();
    return false;
  }
  return true;
}

std::optional<std::string> LineReader::next() {
  const auto end = pending_.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string line = pending_.substr(0, end);
  // Erasing the line together with its '\n' lets repeated calls walk the buffer in order. An empty
  // line comes back as "".
  pending_.erase(0, end + 1);
  return line;
}

}  // namespace ravelko
