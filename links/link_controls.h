// Binds the promotion controls to their links, on any platform's window
// (one with bind(name, event, handler) and a Handler type).
#pragma once

#include "links/link_launcher.h"
#include "links/link_table.h"
#include "platform/encoding.h"

namespace ravelko {

template <class Window>
void bindLinkControls(Window& window, const LinkLauncher& launcher) {
  for (const LinkControl& c : linkControls()) {
    typename Window::Handler handler = [] {};
    if (c.target != nullptr) {
      handler = [&launcher, target = textFromUtf8(c.target)] { launcher.open(target); };
    }
    window.bind(textFromUtf8(c.control), c.event, std::move(handler));
  }
}

}  // namespace ravelko
