// What the board asks of a desktop's global keys, and what became of it.
// Shared by the backends that deliver the keys and by their users.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "hotkeys/hotkey.h"

namespace ravelko {

struct HotkeyBinding {
  std::string id;  // handed back on activation; unique among the bindings
  Hotkey key;
  QString description;  // shown by the desktop's shortcut settings (the cell's caption)
};

enum class BindingState {
  Pending,  // asked for, no answer yet
  Ok,       // the key acts from any window
  Refused,  // the key does not act; the message says why and names the key
};

struct BindingStatus {
  std::string id;
  BindingState state = BindingState::Pending;
  QString message;  // empty when Ok or Pending
};

// The statuses of a list of bindings, all in one state with no message.
std::vector<BindingStatus> statusesOf(const std::vector<HotkeyBinding>& bindings,
                                      BindingState state);

// What a backend reports back to its owner, on the GUI thread from its event
// loop, never from inside setBindings(): statuses() right after
// setBindings() holds what is known then, and statusesChanged says when
// more is known.
struct HotkeyEvents {
  std::function<void(const std::string& id)> activated;
  std::function<void()> statusesChanged;
};

// One way of taking keys from the desktop. GUI thread only; nothing in it
// waits on another process beyond a local X server's answer.
class HotkeyBackend {
 public:
  virtual ~HotkeyBackend() = default;
  // Replaces every binding: the old keys stop acting, the new ones start.
  virtual void setBindings(const std::vector<HotkeyBinding>& bindings) = 0;
  // One status per binding of the last setBindings(), in its order.
  virtual std::vector<BindingStatus> statuses() const = 0;
};

}  // namespace ravelko
