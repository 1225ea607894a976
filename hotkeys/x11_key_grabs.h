// Global keys on an X server (an X11 session, or XWayland): each key is
// grabbed on the root window, so its press reaches this program whichever
// window has the focus.
//
// Threading: GUI thread only. The grabs live on a connection of their own,
// whose socket the GUI thread's event loop watches; a key press is handled
// on the loop's next turn. setBindings() waits for one answer from the X
// server (whether each grab was granted); nothing else waits.
#pragma once

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QSocketNotifier>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "hotkeys/hotkey_binding.h"
#include "hotkeys/x11_modifiers.h"

namespace ravelko {

class X11KeyGrabs : public HotkeyBackend {
 public:
  // Connects to the X server named by display (nullptr: $DISPLAY). When
  // that fails, every binding is refused and says so.
  X11KeyGrabs(const char* display, HotkeyEvents events);
  // Releases every grab.
  ~X11KeyGrabs() override;
  X11KeyGrabs(const X11KeyGrabs&) = delete;
  X11KeyGrabs& operator=(const X11KeyGrabs&) = delete;

  void setBindings(const std::vector<HotkeyBinding>& bindings) override;
  std::vector<BindingStatus> statuses() const override { return statuses_; }

  bool connected() const;

 private:
  // One grab: a key code with an exact modifier set.
  using Grab = std::pair<xcb_keycode_t, std::uint16_t>;

  void grabAll();
  void releaseAll();
  // The grabs one binding needs; empty when the keyboard has no such key.
  std::vector<Grab> grabsFor(const Hotkey& key) const;
  // True when Ctrl+Alt with this key is the keyboard map's switch to a text
  // console, which the server keeps for itself.
  bool switchesConsole(const Hotkey& key, xcb_keycode_t keycode) const;
  void readEvents();
  void handle(const xcb_generic_event_t& event);
  void onKeyPress(const xcb_key_press_event_t& press);
  void onMappingChanged(xcb_mapping_notify_event_t& change);
  void onConnectionLost();

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  std::unique_ptr<xcb_key_symbols_t, void (*)(xcb_key_symbols_t*)> symbols_{nullptr,
                                                                            xcb_key_symbols_free};
  X11Modifiers modifiers_;
  std::unique_ptr<QSocketNotifier> readable_;
  HotkeyEvents events_;

  std::vector<HotkeyBinding> bindings_;
  std::vector<BindingStatus> statuses_;
  std::vector<std::vector<Grab>> wanted_;  // per binding, the grabs its key needs
  std::map<Grab, std::string> granted_;    // the grabs held, with their binding's id
  // The grabbed keys down now: a held key repeats as further presses, and
  // must not fire again and again.
  std::set<xcb_keycode_t> held_;
};

}  // namespace ravelko
