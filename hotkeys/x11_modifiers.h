// Which X modifier bits the keyboard's Alt, Super and lock keys set. The
// core protocol fixes Shift, Lock (Caps Lock) and Control; the rest are
// whatever Mod1..Mod5 the keyboard map puts those keys on.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QKeyCombination>
#include <cstdint>
#include <vector>

namespace ravelko {

struct X11Modifiers {
  std::uint16_t alt = XCB_MOD_MASK_1;
  std::uint16_t super = XCB_MOD_MASK_4;
  std::uint16_t numLock = 0;     // 0: no key sets it
  std::uint16_t scrollLock = 0;  // 0: no key sets it

  // Reads the server's modifier map (one round trip). Keeps the usual
  // assignment for Alt and Super when no key carries them.
  static X11Modifiers read(xcb_connection_t* connection, xcb_key_symbols_t* symbols);

  // The X mask of Qt's Shift, Ctrl, Alt and Meta.
  std::uint16_t maskOf(Qt::KeyboardModifiers modifiers) const;
  // The lock bits a key press may carry without changing which key it is.
  std::uint16_t locks() const { return XCB_MOD_MASK_LOCK | numLock | scrollLock; }
  // Every combination of the lock bits, none first: a grab is made once per
  // combination, since the server matches modifiers exactly.
  std::vector<std::uint16_t> lockVariants() const;
};

}  // namespace ravelko
