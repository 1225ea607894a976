// The cells' hotkeys from board.ini, taken from any window: each key a cell
// holds is bound through the desktop's global keys, and a press does what a
// click on the cell does. A key that cannot be read is skipped and said
// once; a key another program holds is said once, naming it, and the other
// keys still act.
//
// GUI thread only. board and keys must outlive this object.
#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "board/cell_customisation.h"
#include "effects/effect_board.h"
#include "hotkeys/global_hotkeys.h"

namespace ravelko {

class BoardHotkeys : public QObject {
 public:
  BoardHotkeys(EffectBoard& board, GlobalHotkeys& keys);

  // Binds the keys of the cells as board.ini gives them.
  void bind(const BoardCustomisation& cells);

  // Why the cell's key does not act, in the host's words; empty when it does
  // (or the answer has not come yet).
  QString refusal(CellAddress cell) const;
  // A note for the hotkey dialog when the desktop takes no global keys.
  QString unavailable() const;

  // Called when a key of a cell turned out not to act (to tell the host).
  void onRefused(std::function<void(CellAddress, const QString&)> refused) {
    refused_ = std::move(refused);
  }

  static std::string idOf(CellAddress cell);
  static std::optional<CellAddress> cellOf(const std::string& id);

 private:
  void reportStatuses();

  EffectBoard& board_;
  GlobalHotkeys& keys_;
  std::optional<std::vector<HotkeyBinding>> bound_;  // what setBindings() last took
  std::set<std::string> said_;
  std::function<void(CellAddress, const QString&)> refused_;
};

}  // namespace ravelko
