// Reading a board key as board.ini writes it into RegisterHotKey's terms.
#include "effects/hotkey_win32.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ravelko {
namespace {

struct Case {
  const char* text;
  std::optional<Win32Hotkey> expected;
};

TEST(HotkeyWin32, ReadsBoardKeys) {
  const Case cases[] = {
      {"Ctrl+Alt+F5", Win32Hotkey{MOD_CONTROL | MOD_ALT, VK_F5}},
      {" ctrl + shift + a ", Win32Hotkey{MOD_CONTROL | MOD_SHIFT, 'A'}},
      {"Meta+7", Win32Hotkey{MOD_WIN, '7'}},
      {"F12", Win32Hotkey{0, VK_F12}},  // a function key may stand alone
      {"Alt+PgDown", Win32Hotkey{MOD_ALT, VK_NEXT}},
      {"Ctrl+Space", Win32Hotkey{MOD_CONTROL, VK_SPACE}},
      {"A", std::nullopt},            // a plain letter would stop the host typing
      {"Shift+B", std::nullopt},      // so would a shifted one
      {"Ctrl", std::nullopt},         // a modifier alone
      {"Ctrl+A+B", std::nullopt},     // two keys
      {"Ctrl+F25", std::nullopt},     // no such function key
      {"Ctrl+Banana", std::nullopt},  // no such key
      {"", std::nullopt},
      {"Ctrl++", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseHotkey(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(HotkeyWin32, WritesPressedKeysAsBoardIniReadsThem) {
  const struct {
    Win32Hotkey key;
    std::optional<std::string> text;
  } cases[] = {
      {{MOD_CONTROL | MOD_ALT, VK_F5}, "Ctrl+Alt+F5"},
      {{MOD_WIN | MOD_SHIFT | MOD_CONTROL, 'K'}, "Ctrl+Shift+Meta+K"},
      {{MOD_ALT, VK_NEXT}, "Alt+PgDown"},
      {{0, VK_F24}, "F24"},
      {{MOD_CONTROL, '0'}, "Ctrl+0"},
      {{MOD_SHIFT, 'A'}, std::nullopt},          // would stop the host typing
      {{0, VK_SPACE}, std::nullopt},             // so would a plain space
      {{MOD_CONTROL, VK_OEM_PLUS}, std::nullopt},  // a key board.ini has no name for
      {{MOD_CONTROL, VK_SHIFT}, std::nullopt},   // a modifier is no key
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hotkeyText(c.key), c.text) << c.key.modifiers << " " << c.key.key;
    if (c.text) {
      EXPECT_EQ(parseHotkey(*c.text), c.key) << *c.text;
    }
  }
}

}  // namespace
}  // namespace ravelko
