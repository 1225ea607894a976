// board.ini's text on arbitrary bytes: it is read, then one cell is set or
// reset, and each step is checked against what board_text.h promises:
//
//  - every cell read is a cell of the board, with no empty customisation,
//    and every value read could be stored again (whyNotStorable);
//  - every problem names a line of the file;
//  - setting storable values gives the cell exactly those values and keeps
//    its other fields; resetting a cell removes it;
//  - neither changes any other cell.
//
// Pure text: the file code under it (locks, replacement) has its own tests.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/board_text.h"
#include "fuzz/shown_bytes.h"

namespace {

using namespace ravelko;

using fuzzing::shown;

[[noreturn]] void fail(const std::string& what, const std::string& file) {
  std::fprintf(stderr, "board fuzzer: %s\n  file %s\n", what.c_str(), shown(file).c_str());
  std::abort();
}

void expectSound(const BoardReading& reading, const std::string& file) {
  const std::size_t lines =
      static_cast<std::size_t>(std::count(file.begin(), file.end(), '\n')) + 1;
  for (const auto& [cell, values] : reading.cells) {
    if (!cell.valid()) fail("a cell outside the board", file);
    if (values.empty()) fail("an empty customisation", file);
    if (whyNotStorable(values)) fail("a value read that could not be stored", file);
  }
  for (const BoardProblem& problem : reading.problems) {
    if (problem.line < 1 || problem.line > lines) fail("a problem on no line", file);
  }
}

BoardCustomisation without(BoardCustomisation cells, CellAddress cell) {
  cells.erase(cell);
  return cells;
}

// Which fields a set gives, taken before the file.
struct Fields {
  bool sound, caption, gain, hotkey;
};

// Values from the input (after the file), often storable, sometimes not.
CellCustomisation valuesFrom(FuzzedDataProvider& input, Fields fields) {
  CellCustomisation values;
  if (fields.sound) values.sound = "/" + input.ConsumeRandomLengthString(64);
  if (fields.caption) values.caption = input.ConsumeRandomLengthString(40);
  if (fields.gain) values.gainDb = input.ConsumeFloatingPointInRange(-70.0, 30.0);
  if (fields.hotkey) values.hotkey = input.ConsumeRandomLengthString(16);
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const CellAddress cell{input.ConsumeIntegralInRange(1, kBoardRows),
                         input.ConsumeIntegralInRange(1, kBoardColumns)};
  const bool reset = input.ConsumeBool();
  const Fields fields{input.ConsumeBool(), input.ConsumeBool(), input.ConsumeBool(),
                      input.ConsumeBool()};
  // The file first, so a plain board.ini as a seed is read as one.
  const std::string file = input.ConsumeRandomLengthString(1 << 16);
  const CellCustomisation values = valuesFrom(input, fields);

  const BoardReading before = readBoardText(file);
  expectSound(before, file);

  if (reset) {
    const std::string edited = withoutCell(file, cell);
    const BoardReading after = readBoardText(edited);
    expectSound(after, edited);
    if (after.cells.contains(cell)) fail("a reset cell is still there", file);
    if (after.cells != without(before.cells, cell)) fail("a reset changed another cell", file);
    return 0;
  }
  if (values.empty() || whyNotStorable(values)) return 0;
  const std::string edited = withCellValues(file, cell, values);
  const BoardReading after = readBoardText(edited);
  expectSound(after, edited);
  if (after.cells.size() > before.cells.size() + 1) fail("a set made more than one cell", file);
  if (without(after.cells, cell) != without(before.cells, cell))
    fail("a set changed another cell", file);
  CellCustomisation expected =
      before.cells.contains(cell) ? before.cells.at(cell) : CellCustomisation{};
  if (values.sound) expected.sound = values.sound;
  if (values.caption) expected.caption = values.caption;
  if (values.gainDb) expected.gainDb = values.gainDb;
  if (values.hotkey) expected.hotkey = values.hotkey;
  if (!after.cells.contains(cell) || after.cells.at(cell) != expected) {
    fail("the set cell does not read back as set: " + shown(edited), file);
  }
  return 0;
}
