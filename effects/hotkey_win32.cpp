/*
 * Converts between board.ini's key text and the modifier flags and virtual-key code that
 * RegisterHotKey takes. parseHotkey splits the text on '+', reads modifiers by name and the one
 * key through keyCode. It then keeps the rule that a key needs Ctrl, Alt or Meta unless it is a
 * function key. hotkeyText builds the text with keyName and keeps it only if parseHotkey gives
 * back the same Win32Hotkey, so the two functions agree on every key they accept.
 */
#include "effects/hotkey_win32.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace ravelko {
namespace {

// Only spaces and tabs are trimmed, and lowering works byte by byte, so names compare without
// regard to ASCII case.
std::string lowerTrimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

struct Named {
  const char* name;
  UINT key;
};
// Reading accepts several spellings of one key ("del" and "delete"), while keyName writes only one
// of them.
constexpr Named kNamedKeys[] = {
    {"space", VK_SPACE},    {"tab", VK_TAB},         {"return", VK_RETURN}, {"enter", VK_RETURN},
    {"esc", VK_ESCAPE},     {"escape", VK_ESCAPE},   {"backspace", VK_BACK}, {"ins", VK_INSERT},
    {"insert", VK_INSERT},  {"del", VK_DELETE},      {"delete", VK_DELETE}, {"home", VK_HOME},
    {"end", VK_END},        {"pgup", VK_PRIOR},      {"pgdown", VK_NEXT},   {"left", VK_LEFT},
    {"right", VK_RIGHT},    {"up", VK_UP},           {"down", VK_DOWN},     {"pause", VK_PAUSE},
    {"print", VK_SNAPSHOT},
};

// The name board.ini gives a key code: Qt's portable text.
std::optional<std::string> keyName(UINT key) {
  // Virtual-key codes for letters and digits equal their uppercase ASCII codes, so the code is its
  // own one-character name.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
  static constexpr Named kPortable[] = {
      {"Space", VK_SPACE}, {"Tab", VK_TAB},   {"Return", VK_RETURN}, {"Esc", VK_ESCAPE},
      {"Backspace", VK_BACK}, {"Ins", VK_INSERT}, {"Del", VK_DELETE}, {"Home", VK_HOME},
      {"End", VK_END},     {"PgUp", VK_PRIOR}, {"PgDown", VK_NEXT},  {"Left", VK_LEFT},
      {"Right", VK_RIGHT}, {"Up", VK_UP},     {"Down", VK_DOWN},     {"Pause", VK_PAUSE},
      {"Print", VK_SNAPSHOT},
  };
  for (const Named& named : kPortable) {
    if (named.key == key) return named.name;
  }
  return std::nullopt;
}

// The key's code; function keys say so, for the rule on plain keys.
std::optional<UINT> keyCode(const std::string& name, bool* function) {
  *function = false;
  // A single letter or digit is its own code after uppercasing: "k" gives 'K'. A lone "f" also
  // lands here, as the F letter key.
  if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0]))) {
    return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
  }
  // Two or three characters after lowering: "f5" gives VK_F1 + 4, while "f25" and "f0" give
  // nothing.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const int number = std::stoi(name.substr(1));
    if (number < 1 || number > 24) return std::nullopt;
    *function = true;
    return static_cast<UINT>(VK_F1 + number - 1);
  }
  for (const Named& named : kNamedKeys) {
    if (name == named.name) return named.key;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Win32Hotkey> parseHotkey(std::string_view text) {
  Win32Hotkey hotkey;
  std::optional<UINT> key;
  bool function = false;
  std::size_t start = 0;
  // The loop runs once more after the last '+', so "Ctrl+" ends in an empty piece that keyCode
  // refuses.
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    // "Ctrl++" names the plus key: an empty last piece after a '+'.
    if (plus == start && plus + 1 == text.size()) return std::nullopt;
    if (plus == std::string_view::npos) plus = text.size();
    const std::string part = lowerTrimmed(text.substr(start, plus - start));
    start = plus + 1;
    // The key must be the last piece: "A+Ctrl" is refused when the Ctrl piece arrives.
    if (key) return std::nullopt;  // something after the key
    if (part == "ctrl") {
      hotkey.modifiers |= MOD_CONTROL;
    } else if (part == "alt") {
      hotkey.modifiers |= MOD_ALT;
    } else if (part == "shift") {
      hotkey.modifiers |= MOD_SHIFT;
    } else if (part == "meta") {
      hotkey.modifiers |= MOD_WIN;
    } else {
      key = keyCode(part, &function);
      if (!key) return std::nullopt;
    }
  }
  if (!key) return std::nullopt;
  // Shift alone does not qualify: "Shift+A" is refused, while "Shift+F5" and "F5" are kept.
  if (!function && (hotkey.modifiers & (MOD_CONTROL | MOD_ALT | MOD_WIN)) == 0) return std::nullopt;
  hotkey.key = *key;
  return hotkey;
}

std::optional<std::string> hotkeyText(const Win32Hotkey& hotkey) {
  const std::optional<std::string> name = keyName(hotkey.key);
  if (!name) return std::nullopt;
  std::string text;
  if (hotkey.modifiers & MOD_CONTROL) text += "Ctrl+";
  if (hotkey.modifiers & MOD_ALT) text += "Alt+";
  if (hotkey.modifiers & MOD_SHIFT) text += "Shift+";
  if (hotkey.modifiers & MOD_WIN) text += "Meta+";
  text += *name;
  // The same rule as reading: a key board.ini could not give back is none.
  if (parseHotkey(text) != hotkey) return std::nullopt;
  return text;
}

}  // namespace ravelko
