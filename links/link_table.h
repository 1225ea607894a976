// Which control opens which link, on every platform.
#pragma once

#include <span>

#include "ui/window_description.h"

namespace ravelko {

struct LinkControl {
  const char* control;  // name in the window description (UTF-8)
  ControlEvent event;
  const char* target;   // nullptr: the handler does nothing
};

std::span<const LinkControl> linkControls();

}  // namespace ravelko
