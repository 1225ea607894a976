/*
 * Builds the Qt board. Each cell takes the shipped table entry at its row-major index, finds its
 * button in the main window by the entry's control name, and binds the button's click to
 * clickCell. show() later writes board.ini's changes into the sounds and buttons. click() presses
 * the button, so a key reaches the same handler as the mouse does.
 */
#include "effects/effect_board.h"

#include <cassert>
#include <cstdio>

#include "hotkeys/hotkey.h"
#include "platform/encoding.h"
#include "platform/run_directory.h"

namespace ravelko {
namespace {

// The program's folder as the shipped clips' names are joined to it: the
// root is the empty folder, as their names begin with a separator.
std::string programFolder() {
  std::string folder = runDirectoryPath();
  // A root of "/" would give "//鼓声.mp3"; with the folder empty, the path is "/鼓声.mp3".
  if (folder == "/") folder.clear();
  return folder;
}

std::size_t indexOf(CellAddress cell) {
  assert(cell.valid());
  // Row by row: cell 1,1 is index 0, and cell 2,1 is index kBoardColumns.
  return static_cast<std::size_t>((cell.row - 1) * kBoardColumns + (cell.column - 1));
}

}  // namespace

EffectBoard::EffectBoard(MainWindow& window, ClipPlayer& player,
                         std::function<std::string()> runDirectory, std::function<void(bool)> pin)
    : player_(player), runDirectory_(std::move(runDirectory)), pin_(std::move(pin)) {
  // Stops the build if the table and the grid differ in size, because each cell is paired with the
  // table entry at its index.
  static_assert(std::tuple_size_v<std::decay_t<decltype(effectCells())>> == kBoardRows * kBoardColumns);
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    Cell& cell = cells_[i];
    cell.shipped = &effectCells()[i];
    // Cells that are not clips keep an empty shippedClip and never read the table's null clip.
    if (cell.shipped->action == CellAction::Clip) cell.sound.shippedClip = cell.shipped->clip;
    bindCell(cell, window);
  }
}

EffectBoard::EffectBoard(MainWindow& window, ClipPlayer& player)
    : EffectBoard(window, player, programFolder,
                  [&window](bool on) { window.setAlwaysOnTop(on); }) {}

void EffectBoard::bindCell(Cell& cell, MainWindow& window) {
  const Text name = textFromUtf8(cell.shipped->control);
  cell.button = window.controlAs<WrappingButton>(name);
  // Read before any show(), so it is the window description's caption; show() puts it back when
  // board.ini gives none.
  if (cell.button) cell.shippedCaption = cell.button->text();
  // A cell the window does not have is a fault of the program's own tables:
  // said, and seen by complete(), never a silent dead button.
  const bool bound = window.bind(name, kClicked, [this, &cell] {
    // The handler keeps this and &cell and reads cell.sound at each click, so a later show()
    // changes what the next click plays without rebinding. Copying is deleted and no move is
    // declared, so these addresses do not change.
    clickCell(cell.shipped->action, cell.sound, player_, runDirectory_, pin_);
  });
  if (!bound || !cell.button) {
    std::fprintf(stderr, "ravelko: the window has no board button named %s\n", cell.shipped->control);
    // A button that was found but could not be bound is dropped as well, so show() and click()
    // skip the cell.
    cell.button = nullptr;
    complete_ = false;
  }
}

EffectBoard::Cell& EffectBoard::at(CellAddress cell) { return cells_[indexOf(cell)]; }
const EffectBoard::Cell& EffectBoard::at(CellAddress cell) const { return cells_[indexOf(cell)]; }

std::optional<CellAddress> EffectBoard::cellOf(const QWidget* widget) const {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    if (cells_[i].button == widget) {
      return CellAddress{static_cast<int>(i) / kBoardColumns + 1, static_cast<int>(i) % kBoardColumns + 1};
    }
  }
  return std::nullopt;
}

CellAction EffectBoard::action(CellAddress cell) const { return at(cell).shipped->action; }
WrappingButton* EffectBoard::button(CellAddress cell) const { return at(cell).button; }
QString EffectBoard::caption(CellAddress cell) const {
  return at(cell).button ? at(cell).button->text() : at(cell).shippedCaption;
}
QString EffectBoard::shippedCaption(CellAddress cell) const { return at(cell).shippedCaption; }

void EffectBoard::click(CellAddress cell) {
  if (at(cell).button) at(cell).button->click();
}

void EffectBoard::show(const BoardCustomisation& board, const std::set<CellAddress>& missing) {
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const CellAddress address{static_cast<int>(i) / kBoardColumns + 1, static_cast<int>(i) % kBoardColumns + 1};
    Cell& cell = cells_[i];
    const auto found = board.find(address);
    const CellCustomisation none;
    const CellCustomisation& own = found == board.end() ? none : found->second;
    // A missing cell plays its shipped clip and is dimmed, but it keeps its own caption.
    const bool gone = missing.count(address) > 0;
    cell.sound.take(cell.shipped->action, own, gone);
    if (!cell.button) continue;
    cell.button->setText(own.caption ? QString::fromStdString(*own.caption) : cell.shippedCaption);
    cell.button->setDimmed(gone);
    // The key on the button, so the host learns them; one that cannot be
    // read acts nowhere and is not shown.
    const auto key = own.hotkey ? Hotkey::parse(QString::fromStdString(*own.hotkey)) : std::nullopt;
    cell.button->setNote(key ? key->text() : QString());
    cell.button->setToolTip(key ? QStringLiteral("快捷键：%1").arg(key->text()) : QString());
  }
}

}  // namespace ravelko
