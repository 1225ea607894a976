// A board key as the host writes it in board.ini (Qt's portable key text,
// "Ctrl+Alt+F5"), read into what RegisterHotKey takes.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace ravelko {

struct Win32Hotkey {
  UINT modifiers = 0;  // MOD_CONTROL, MOD_ALT, MOD_SHIFT, MOD_WIN
  UINT key = 0;        // the virtual-key code
  bool operator==(const Win32Hotkey&) const = default;
};

// Nothing when the text is not one combination, names no key this reader
// knows (letters, digits, F1..F24, the named keys), names a modifier alone,
// or holds none of Ctrl, Alt and Meta unless its key is F1..F24: a plain
// letter taken from every window would stop the host typing. Case and
// blanks around '+' are free, as in board.ini.
std::optional<Win32Hotkey> parseHotkey(std::string_view text);

// The text board.ini keeps for a key the host pressed ("Ctrl+Alt+F5",
// modifiers in the order Ctrl, Alt, Shift, Meta), which parseHotkey reads
// back as the same key. Nothing when parseHotkey would refuse it or no key
// of its names has that code.
std::optional<std::string> hotkeyText(const Win32Hotkey& hotkey);

}  // namespace ravelko
