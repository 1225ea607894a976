/*
 * Connects board cells to system-wide hotkeys. bind turns each cell's hotkey text into a binding
 * named "row,column" with the cell's caption, and hands the list to GlobalHotkeys only when it
 * differs from the last one. An activated name is parsed back into a cell and clicked on the
 * board. Unreadable keys and refusals from the hotkey backend go to stderr once each, remembered
 * in said_ for the object's life; refusals also reach the refused_ callback.
 */
#include "effects/board_hotkeys.h"

#include <algorithm>
#include <cstdio>

namespace ravelko {

BoardHotkeys::BoardHotkeys(EffectBoard& board, GlobalHotkeys& keys) : board_(board), keys_(keys) {
  connect(&keys_, &GlobalHotkeys::activated, this, [this](const std::string& id) {
    if (const auto cell = cellOf(id)) board_.click(*cell);
  });
  connect(&keys_, &GlobalHotkeys::statusesChanged, this, [this] { reportStatuses(); });
}

std::string BoardHotkeys::idOf(CellAddress cell) {
  return std::to_string(cell.row) + "," + std::to_string(cell.column);
}

// sscanf returns 2 only when nothing follows the column: "3,4" gives cell (3,4), while "3,4x"
// reads three items and is refused, as is any pair that CellAddress::valid rejects.
std::optional<CellAddress> BoardHotkeys::cellOf(const std::string& id) {
  int row = 0, column = 0;
  char end = 0;
  if (std::sscanf(id.c_str(), "%d,%d%c", &row, &column, &end) != 2) return std::nullopt;
  const CellAddress cell{row, column};
  return cell.valid() ? std::optional(cell) : std::nullopt;
}

void BoardHotkeys::bind(const BoardCustomisation& cells) {
  std::vector<HotkeyBinding> bindings;
  for (const auto& [cell, own] : cells) {
    if (!own.hotkey) continue;
    const auto key = Hotkey::parse(QString::fromStdString(*own.hotkey));
    if (!key) {
      const std::string said = "unreadable " + idOf(cell) + " " + *own.hotkey;
      if (said_.insert(said).second) {
        std::fprintf(stderr, "ravelko: board.ini: the hotkey of cell [%s] is no key: %s\n",
                     idOf(cell).c_str(), own.hotkey->c_str());
      }
      continue;
    }
    bindings.push_back({idOf(cell), *key, board_.caption(cell)});
  }
  // Every change of board.ini is read again; only a change of the keys (or of
  // the captions the desktop shows beside them) takes them again, so a
  // portal never asks the host to confirm the same keys twice.
  const auto same = [](const HotkeyBinding& a, const HotkeyBinding& b) {
    return a.id == b.id && a.key == b.key && a.description == b.description;
  };
  // The four-iterator equal also compares lengths. Before the first bind, bound_ is empty, so even
  // an empty list is handed on once.
  if (bound_ && std::equal(bindings.begin(), bindings.end(), bound_->begin(), bound_->end(), same)) return;
  bound_ = bindings;
  keys_.setBindings(bindings);
  reportStatuses();
}

void BoardHotkeys::reportStatuses() {
  for (const BindingStatus& status : keys_.statuses()) {
    if (status.state != BindingState::Refused) continue;
    const std::string said = "refused " + status.id + " " + status.message.toStdString();
    // Keyed on id and message, so a changed message for the same cell is reported again.
    if (!said_.insert(said).second) continue;
    std::fprintf(stderr, "ravelko: %s\n", status.message.toUtf8().constData());
    if (const auto cell = cellOf(status.id); cell && refused_) refused_(*cell, refusal(*cell));
  }
}

QString BoardHotkeys::refusal(CellAddress cell) const {
  for (const BindingStatus& status : keys_.statuses()) {
    if (status.id == idOf(cell) && status.state == BindingState::Refused) {
      return QStringLiteral("这个快捷键现在不起作用：%1。请换一个组合键。").arg(status.message);
    }
  }
  return QString();
}

QString BoardHotkeys::unavailable() const {
  if (keys_.backend() != GlobalHotkeys::Backend::None) return QString();
  return QStringLiteral(
      "这个桌面没有提供全局快捷键，这里设的键在别的窗口里不会起作用。可以在桌面自己的键盘设置里"
      "把一个组合键绑定到命令 “ravelko --play 行,列”（例如 ravelko --play 3,4），效果和点按钮一样。");
}

}  // namespace ravelko
