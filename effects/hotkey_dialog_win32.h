// "快捷键…" on Windows: shows a cell's key, takes the next combination the
// host presses (with Ctrl, Alt or the Windows key, or a function key alone)
// and offers "清除". Esc cancels. It only records: what the key then does is
// the caller's. GUI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "effects/hotkey_win32.h"

namespace ravelko {

struct HotkeyAnswer {
  enum class Kind { kCancelled, kCleared, kChosen };
  Kind kind = Kind::kCancelled;
  std::string key;  // board.ini's text of the key, when chosen
};

// caption: the cell's, for the title; current: its key's text in board.ini,
// if any; note: a line about the key (why it does not act), or empty.
HotkeyAnswer askHotkey(HWND owner, const std::wstring& caption, const std::optional<std::string>& current,
                       const std::wstring& note);

// What a key going down in the dialog records: the key, or nothing for a
// key that cannot be one (a plain letter, a key board.ini has no name for).
// modifiers: MOD_CONTROL, MOD_ALT, MOD_SHIFT, MOD_WIN as held.
std::optional<std::string> recordedKey(UINT modifiers, UINT virtualKey);

}  // namespace ravelko
