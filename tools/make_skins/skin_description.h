// A skin's text description and the skin it makes.
//
// A description is lines of "key = value"; a line starting with '#' is a comment. A few theme
// keys give the character of a skin and every property is derived from them:
//   accent  colour   selections, hover and focus edges, scroll handle
//   surface colour   panes, dialogs, tabs
//   text    colour   text on surfaces
//   window  fill     the main window's background
//   button  colour   the button face
//   style   flat | soft | gloss   how button faces are shaded
//   radius  pixels   corner radius;   border  pixels   border width
//   font    "<pixels> <weight> <family,family...>"
//   base    colour   input fields and file lists
// Any property of the format (she_format.h, by its name) may then be set
// outright, overriding what was derived.
// Colours are #rrggbb or #aarrggbb. Fills are "flat #c", or "vertical" /
// "horizontal" followed by stops "<percent>:#c".
#pragma once

#include <string>

#include "skin/library/she_skin.h"

namespace ravelko::make_skins {

// The skin text describes. Throws std::runtime_error naming the line at fault.
she::Skin skinFromDescription(const std::string& text);

}  // namespace ravelko::make_skins
