#include "effects/effect_board.h"

#include "effects/cell_table.h"
#include "platform/encoding.h"
#include "platform/run_directory.h"

namespace ravelko {

void bindEffectBoard(MainWindow& window, ClipPlayer& player,
                     std::function<Text()> runDirectory, std::function<void(bool)> pin) {
  for (const EffectCell& cell : effectCells()) {
    MainWindow::Handler handler;
    switch (cell.action) {
      case CellAction::Clip:
        handler = [&player, runDirectory, clip = textFromUtf8(cell.clip)] {
          player.play(runDirectory() + clip);
        };
        break;
      case CellAction::Pause:
        handler = [&player] { player.pause(); };
        break;
      case CellAction::PinOn:
        handler = [pin] { pin(true); };
        break;
      case CellAction::PinOff:
        handler = [pin] { pin(false); };
        break;
    }
    window.bind(textFromUtf8(cell.control), kClicked, std::move(handler));
  }
}

void bindEffectBoard(MainWindow& window, ClipPlayer& player) {
  bindEffectBoard(window, player, runDirectory, [&window](bool on) { window.setAlwaysOnTop(on); });
}

}  // namespace ravelko
