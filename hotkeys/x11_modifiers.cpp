/*
 * Works out which Mod1..Mod5 bits carry NumLock, ScrollLock, Alt and Super by reading the server's
 * modifier map and checking the unshifted and shifted symbols of each listed key code. It then
 * turns Qt modifier sets into X masks and lists every lock-bit combination a grab must cover.
 */
#include "hotkeys/x11_modifiers.h"

#include <cstdlib>
#include <memory>

namespace ravelko {
namespace {

constexpr xcb_keysym_t kNumLock = 0xff7f;
constexpr xcb_keysym_t kScrollLock = 0xff14;
constexpr xcb_keysym_t kAltL = 0xffe9, kAltR = 0xffea, kMetaL = 0xffe7, kMetaR = 0xffe8;
constexpr xcb_keysym_t kSuperL = 0xffeb, kSuperR = 0xffec;

// alternative defaults to 0, and an empty column also yields 0, so the symbol != 0 test keeps an
// empty column from matching that default.
bool carries(xcb_key_symbols_t* symbols, xcb_keycode_t keycode, xcb_keysym_t wanted,
             xcb_keysym_t alternative = 0) {
  // A key's first two columns: the symbol alone and with Shift.
  for (int column = 0; column < 2; ++column) {
    xcb_keysym_t symbol = xcb_key_symbols_get_keysym(symbols, keycode, column);
    if (symbol != 0 && (symbol == wanted || symbol == alternative)) return true;
  }
  return false;
}

}  // namespace

X11Modifiers X11Modifiers::read(xcb_connection_t* connection, xcb_key_symbols_t* symbols) {
  X11Modifiers found;
  std::unique_ptr<xcb_get_modifier_mapping_reply_t, decltype(&std::free)> reply(
      xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr),
      &std::free);
  if (!reply) return found;
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
  int perModifier = reply->keycodes_per_modifier;
  std::uint16_t alt = 0, super = 0;
  // Shift, Lock and Control (0..2) are fixed; Mod1..Mod5 are 3..7.
  for (int modifier = 3; modifier < 8; ++modifier) {
    auto bit = static_cast<std::uint16_t>(1u << modifier);
    for (int i = 0; i < perModifier; ++i) {
      // The reply holds eight rows of perModifier key codes, one row per modifier in bit order;
      // with perModifier 2, Mod1's row starts at index 6. A zero entry is an unused slot.
      xcb_keycode_t keycode = keycodes[modifier * perModifier + i];
      if (keycode == 0) continue;
      if (carries(symbols, keycode, kNumLock)) found.numLock |= bit;
      if (carries(symbols, keycode, kScrollLock)) found.scrollLock |= bit;
      if (carries(symbols, keycode, kAltL, kAltR) || carries(symbols, keycode, kMetaL, kMetaR)) {
        // Alt keeps the lowest Mod bit found, as Super does below, while NumLock and ScrollLock
        // accumulate every bit that carries them.
        alt = alt ? alt : bit;
      }
      if (carries(symbols, keycode, kSuperL, kSuperR)) super = super ? super : bit;
    }
  }
  if (alt) found.alt = alt;
  if (super) found.super = super;
  return found;
}

std::uint16_t X11Modifiers::maskOf(Qt::KeyboardModifiers modifiers) const {
  std::uint16_t mask = 0;
  if (modifiers & Qt::ShiftModifier) mask |= XCB_MOD_MASK_SHIFT;
  if (modifiers & Qt::ControlModifier) mask |= XCB_MOD_MASK_CONTROL;
  if (modifiers & Qt::AltModifier) mask |= alt;
  if (modifiers & Qt::MetaModifier) mask |= super;
  return mask;
}

std::vector<std::uint16_t> X11Modifiers::lockVariants() const {
  std::vector<std::uint16_t> variants{0};
  for (std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), numLock, scrollLock}) {
    if (lock == 0) continue;
    std::size_t count = variants.size();
    // Each lock present doubles the list. With Caps Lock and NumLock on Mod2 (0x10), the variants
    // are 0, 0x2, 0x10 and 0x12.
    for (std::size_t i = 0; i < count; ++i) variants.push_back(variants[i] | lock);
  }
  return variants;
}

}  // namespace ravelko
