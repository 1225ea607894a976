// One global key combination, as the host writes it in board.ini and as the
// two desktop services that deliver global keys want it: an X11 key symbol
// with a modifier set, or the text of a shortcut portal's trigger.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <cstdint>
#include <optional>

namespace ravelko {

class Hotkey {
 public:
  // The combination written in Qt's portable key text ("Ctrl+Alt+F5",
  // case and spaces around '+' free). Nothing when the text is not exactly
  // one combination, names no key, names a modifier key alone, or holds
  // none of Ctrl, Alt and Meta (Super) unless its key is F1..F35: a plain
  // letter taken from every window would stop the host typing.
  static std::optional<Hotkey> parse(const QString& text);
  // The same rules for a combination recorded from a key press.
  static std::optional<Hotkey> fromCombination(QKeyCombination combination);

  // Portable key text that parse() reads back to the same key: "Ctrl+Alt+F5".
  QString text() const;
  QKeyCombination combination() const { return combination_; }
  Qt::Key key() const { return combination_.key(); }
  Qt::KeyboardModifiers modifiers() const { return combination_.keyboardModifiers(); }

  friend bool operator==(const Hotkey&, const Hotkey&) = default;

 private:
  explicit Hotkey(QKeyCombination combination) : combination_(combination) {}
  QKeyCombination combination_;
};

// The X11 key symbol of the key the combination names (the unshifted one
// for letters: XK_a for Qt::Key_A), or 0 when the key has none known here.
std::uint32_t x11KeySymbol(Qt::Key key);

// The trigger text a shortcut portal takes: modifiers in upper case, then
// the key's X key symbol name, joined by '+' ("CTRL+ALT+F5", "LOGO+a").
// Empty when the key has no key symbol.
QString portalTrigger(const Hotkey& hotkey);

}  // namespace ravelko
