// What a peer of the control socket may send, and what a command line may
// hold, on arbitrary bytes. The input is cut into reads of the sizes it
// says; each is checked against what the protocol promises:
//
//  - the reader never holds more than kMaxLineBytes of an unended line, and
//    once it refuses a read it takes nothing more;
//  - every line it gives holds no '\n';
//  - a line read as a request is written back as that same line, and a
//    PlayCell names a cell of the grid;
//  - the command line, from the same bytes cut at zero bytes, is read
//    without fault, and a PlayCell there also names a cell of the grid.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "remote/command_line.h"
#include "remote/control_protocol.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

bool inGrid(int row, int column) {
  return row >= 1 && row <= ravelko::kGridSize && column >= 1 && column <= ravelko::kGridSize;
}

void readRequests(FuzzedDataProvider& input) {
  ravelko::LineReader reader;
  bool spent = false;
  while (input.remaining_bytes() > 0) {
    const std::string bytes = input.ConsumeRandomLengthString(4096);
    const bool taken = reader.add(bytes);
    check(!(spent && taken));
    spent = spent || !taken;
    while (auto line = reader.next()) {
      check(line->find('\n') == std::string::npos);
      const ravelko::ControlRequest request = ravelko::parseRequestLine(*line);
      if (request.kind == ravelko::ControlRequest::Kind::Unknown) continue;
      if (request.kind == ravelko::ControlRequest::Kind::PlayCell) {
        check(inGrid(request.row, request.column));
      }
      check(ravelko::requestLine(request) == *line + "\n");
    }
  }
}

void readCommandLine(const uint8_t* data, size_t size) {
  std::vector<std::string> words{"ravelko"};
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  const ravelko::CommandLine line =
      ravelko::parseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (line.kind == ravelko::CommandLine::Kind::PlayCell) check(inGrid(line.row, line.column));
  if (line.kind == ravelko::CommandLine::Kind::PlayCaption) {
    check(ravelko::fitsOneRequestLine(line.caption));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  readRequests(input);
  readCommandLine(data, size);
  return 0;
}
