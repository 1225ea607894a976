// The key text the host writes in board.ini, and the forms the desktop
// services are given, checked against X's key symbol table and the shortcut
// portal's trigger format.
#include "hotkeys/hotkey.h"

#include <gtest/gtest.h>

#include "hotkeys/backend_choice.h"

namespace ravelko {
namespace {

// One accepted key text together with everything it must turn into; written is the input as a
// person might type it.
struct Accepted {
  const char* written;
  const char* text;     // as written back to board.ini
  std::uint32_t x11;    // from X11/keysymdef.h and XF86keysym.h
  const char* trigger;  // as the shortcut portal takes it
};
// The rows show the rules: modifier names in any case and parts with spaces around them are
// accepted, and text() gives one fixed spelling. The portal trigger uses its own names (Meta
// becomes LOGO, Del becomes Delete, PgDown becomes Next), writes letters in lower case, and puts
// SHIFT before CTRL whatever order was written.
const Accepted kAccepted[] = {
    {"Ctrl+Alt+F5", "Ctrl+Alt+F5", 0xffc2, "CTRL+ALT+F5"},
    {"ctrl+alt+f5", "Ctrl+Alt+F5", 0xffc2, "CTRL+ALT+F5"},
    {" Alt + F5 ", "Alt+F5", 0xffc2, "ALT+F5"},
    {"F1", "F1", 0xffbe, "F1"},
    {"F12", "F12", 0xffc9, "F12"},
    {"F35", "F35", 0xffe0, "F35"},
    {"Shift+F3", "Shift+F3", 0xffc0, "SHIFT+F3"},
    {"Meta+A", "Meta+A", 0x61, "LOGO+a"},
    {"Ctrl+Shift+Z", "Ctrl+Shift+Z", 0x7a, "SHIFT+CTRL+z"},
    {"Ctrl+1", "Ctrl+1", 0x31, "CTRL+1"},
    {"Alt+Space", "Alt+Space", 0x20, "ALT+space"},
    {"Ctrl+,", "Ctrl+,", 0x2c, "CTRL+comma"},
    {"Ctrl+Return", "Ctrl+Return", 0xff0d, "CTRL+Return"},
    {"Ctrl+Alt+Del", "Ctrl+Alt+Del", 0xffff, "CTRL+ALT+Delete"},
    {"Alt+PgDown", "Alt+PgDown", 0xff56, "ALT+Next"},
    {"Meta+Left", "Meta+Left", 0xff51, "LOGO+Left"},
    {"Ctrl+Esc", "Ctrl+Esc", 0xff1b, "CTRL+Escape"},
    {"Ctrl+Media Play", "Ctrl+Media Play", 0x1008ff14, "CTRL+XF86AudioPlay"},
};

// Each row is parsed, written back, parsed again, and converted for both desktop services.
TEST(HotkeyTest, ReadsWritesAndConvertsTheKeysItAccepts) {
  for (const Accepted& row : kAccepted) {
    SCOPED_TRACE(row.written);
    std::optional<Hotkey> hotkey = Hotkey::parse(QString::fromUtf8(row.written));
    // The assertion ends the test at the first refused row, since the lines below dereference the
    // optional.
    ASSERT_TRUE(hotkey.has_value());
    EXPECT_EQ(hotkey->text().toStdString(), row.text);
    // Parsing the written-back text must give an equal key, so what is saved to board.ini reads
    // back unchanged.
    EXPECT_EQ(Hotkey::parse(hotkey->text()), hotkey);
    EXPECT_EQ(x11KeySymbol(hotkey->key()), row.x11);
    EXPECT_EQ(portalTrigger(*hotkey).toStdString(), row.trigger);
  }
}

// Without Ctrl, Alt or Meta, only function keys are accepted: a letter, Space or Return alone, or
// with only Shift, would be taken away from every window.
TEST(HotkeyTest, RefusesWhatWouldStopTheHostTypingOrNamesNoKey) {
  const char* refused[] = {
      "",                                   // nothing
      "A",                                  // a letter taken from every window
      "Shift+A",                            // still typing
      "Space",                              //
      "Return",                             //
      "Ctrl",                               // a modifier alone
      "Ctrl+Alt",                           //
      "Ctrl+Alt+F5, Ctrl+B",                // two combinations
      "Ctrl+Alt+Nonsense",                  //
      "Hyper+F5",                           // no such modifier in the portable text
      "Ctrl+Alt+F36",                       // beyond F35
      "Ctrl+",                              //
      "+",                                  //
      "Num+Ctrl+5",                         // keypad keys have symbols of their own
      "Ctrl+Alt+\xe2\x82\xac\xe2\x82\xac",  // two characters
  };
  // Each text here must give an empty optional rather than a partly parsed key.
  for (const char* text : refused) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Hotkey::parse(QString::fromUtf8(text)).has_value());
  }
}

// A combination taken from a key event goes through the same rules as text, so it equals the
// parsed "Ctrl+Alt+F5".
TEST(HotkeyTest, TakesARecordedCombinationByTheSameRules) {
  EXPECT_EQ(Hotkey::fromCombination(Qt::ControlModifier | Qt::AltModifier | Qt::Key_F5),
            Hotkey::parse(QStringLiteral("Ctrl+Alt+F5")));
  // A letter with no modifier is refused here as it is in text.
  EXPECT_FALSE(Hotkey::fromCombination(QKeyCombination(Qt::Key_Q)).has_value());
  // Pressing Ctrl itself with Ctrl held names no key beyond the modifier, so it is refused.
  EXPECT_FALSE(
      Hotkey::fromCombination(QKeyCombination(Qt::ControlModifier, Qt::Key_Control)).has_value());
}

// Each row gives the Qt platform name, whether the desktop is Wayland, and any forced choice. With
// no forced choice, xcb without Wayland gives X11, xcb under Wayland gives the portal first, the
// Wayland plug-ins give the portal only if it is offered, and any other platform gives none.
TEST(HotkeyTest, TheSessionDecidesTheBackendAndAForcedChoiceWins) {
  struct Row {
    const char* platform;
    bool waylandDesktop;
    const char* forced;
    SessionHotkeys expected;
  };
  // A forced "portal", "x11" or "none" wins over the platform; in the last row an unrecognised
  // forced value gives the same result as no forced value would for that session.
  const Row rows[] = {
      {"xcb", false, "", SessionHotkeys::X11},
      {"xcb", true, "", SessionHotkeys::PortalElseX11},  // XWayland
      {"wayland", true, "", SessionHotkeys::PortalIfOffered},
      {"wayland-egl", true, "", SessionHotkeys::PortalIfOffered},
      {"offscreen", false, "", SessionHotkeys::None},
      {"minimal", true, "", SessionHotkeys::None},
      {"xcb", false, "portal", SessionHotkeys::PortalIfOffered},
      {"wayland", true, "x11", SessionHotkeys::X11},
      {"xcb", true, "none", SessionHotkeys::None},
      {"xcb", false, "anything else", SessionHotkeys::X11},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.platform) + (row.waylandDesktop ? " on Wayland / " : " / ") +
                 row.forced);
    HotkeySession session{QString::fromLatin1(row.platform), row.waylandDesktop,
                          QString::fromLatin1(row.forced), QString()};
    EXPECT_EQ(sessionHotkeys(session), row.expected);
  }
}

}  // namespace
}  // namespace ravelko
