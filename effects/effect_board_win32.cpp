/*
 * Builds the Win32 board. Each cell pairs with the shipped table entry at its row-major index,
 * finds its button window by the entry's control name, and sends that button's click to act().
 * click() calls act() directly, so a key still works for a cell whose button was not found. show()
 * sets sounds and captions from board.ini.
 */
#include "effects/effect_board_win32.h"

#include <cassert>
#include <cstdio>
#include <string>

#include "platform/encoding.h"
#include "platform/run_directory.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

std::size_t indexOf(CellAddress cell) {
  assert(cell.valid());
  return static_cast<std::size_t>((cell.row - 1) * kBoardColumns + (cell.column - 1));
}

CellAddress addressOf(std::size_t index) {
  // The inverse of indexOf: index i is row i / kBoardColumns + 1 and column i % kBoardColumns + 1.
  return {static_cast<int>(index) / kBoardColumns + 1, static_cast<int>(index) % kBoardColumns + 1};
}

// The table's file names begin with the portable separator; Windows paths
// join with a backslash.
std::string windowsClipName(const char* clip) {
  std::string name = clip;
  // Only the first separator changes: "/鼓声.mp3" becomes "\鼓声.mp3"; the table's names hold no other
  // one.
  if (!name.empty() && name.front() == '/') name.front() = '\\';
  return name;
}

std::wstring captionOf(HWND button) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(button)) + 1, L'\0');
  // The buffer has room for the terminator, and the resize keeps only the characters that were
  // copied.
  text.resize(static_cast<std::size_t>(
      GetWindowTextW(button, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

EffectBoard::EffectBoard(MainWindow& window, ClipPlayer& player, std::function<std::string()> runDirectory,
                         std::function<void(bool)> pin)
    : player_(player), runDirectory_(std::move(runDirectory)), pin_(std::move(pin)) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    Cell& cell = cells_[i];
    cell.shipped = &effectCells()[i];
    if (cell.shipped->action == CellAction::Clip) cell.sound.shippedClip = windowsClipName(cell.shipped->clip);
    bindCell(cell, window);
  }
}

EffectBoard::EffectBoard(MainWindow& window, ClipPlayer& player)
    : EffectBoard(window, player, runDirectoryPath, [&window](bool on) { window.setAlwaysOnTop(on); }) {}

void EffectBoard::bindCell(Cell& cell, MainWindow& window) {
  const Text name = textFromUtf8(cell.shipped->control);
  cell.button = window.control(name);
  // Taken before any show(), so it is the window description's caption; show() puts it back when
  // board.ini gives none.
  if (cell.button != nullptr) cell.shippedCaption = captionOf(cell.button);
  const bool bound = window.bind(name, kClicked, [this, &cell] { act(cell); });
  if (!bound || cell.button == nullptr) {
    std::fprintf(stderr, "ravelko: the window has no board button named %s\n", cell.shipped->control);
    // Dropped even when it was found, so caption() is empty and show() skips the cell.
    cell.button = nullptr;
    complete_ = false;
  }
}

void EffectBoard::act(const Cell& cell) {
  clickCell(cell.shipped->action, cell.sound, player_, runDirectory_, pin_);
}

CellAction EffectBoard::action(CellAddress cell) const { return cells_[indexOf(cell)].shipped->action; }
HWND EffectBoard::button(CellAddress cell) const { return cells_[indexOf(cell)].button; }

std::optional<CellAddress> EffectBoard::cellOf(HWND window) const {
  // Cells that are not bound hold a null button, so without this check a null window would match
  // the first of them.
  if (window == nullptr) return std::nullopt;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].button == window) {
      return addressOf(i);
    }
  }
  return std::nullopt;
}

std::wstring EffectBoard::caption(CellAddress cell) const {
  HWND button = cells_[indexOf(cell)].button;
  return button == nullptr ? std::wstring() : captionOf(button);
}

void EffectBoard::click(CellAddress cell) { act(cells_[indexOf(cell)]); }

void EffectBoard::show(const BoardCustomisation& board, const std::set<CellAddress>& missing) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const CellAddress address = addressOf(i);
    Cell& cell = cells_[i];
    const auto found = board.find(address);
    const CellCustomisation none;
    const CellCustomisation& own = found == board.end() ? none : found->second;
    // The sound is taken even for a cell with no button, because click() still plays it.
    cell.sound.take(cell.shipped->action, own, missing.count(address) > 0);
    if (cell.button == nullptr) continue;
    // board.ini's caption is UTF-8, and the window takes UTF-16.
    const std::wstring caption = own.caption ? wideFromUtf8(*own.caption) : cell.shippedCaption;
    SetWindowTextW(cell.button, caption.c_str());
  }
}

}  // namespace ravelko
