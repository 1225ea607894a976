// "快捷键…": a small dialog that shows a cell's key, takes the next key
// combination the host presses (with Ctrl, Alt or Super, or a function key
// alone), and offers "清除". Esc cancels. It only records: what the key then
// does is the caller's.
#pragma once

#include <QDialog>
#include <QLabel>
#include <functional>
#include <optional>

#include "hotkeys/hotkey.h"

namespace ravelko {

class HotkeyDialog : public QDialog {
 public:
  // Called once, when the dialog ends with a new key (or none: cleared).
  using Chosen = std::function<void(const std::optional<Hotkey>& key)>;

  // current: the cell's key now, if any. note: a line to show under it (that
  // the desktop offers no global keys, say), or empty.
  HotkeyDialog(const QString& caption, const std::optional<Hotkey>& current, const QString& note,
               Chosen chosen, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void finish(const std::optional<Hotkey>& key);

  QLabel* prompt_;
  Chosen chosen_;
};

}  // namespace ravelko
