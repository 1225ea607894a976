// What a skin means for Qt widgets, as a style sheet: pure text, so that it
// can be checked without a display.
#pragma once

#include <string>

#include "skin/library/she_skin.h"

namespace ravelko::she {

// The application-wide style sheet for skin. It leaves alone what the
// program's widgets set for themselves: the list box's item colours and
// background and the fonts of the list and the tab captions, and it styles
// no label kind of the program's own, only Qt's labels inside dialogs.
std::string styleSheetFor(const Skin& skin);

// A style sheet colour: "rgba(r, g, b, a)".
std::string cssColour(Colour colour);
// A style sheet brush: a colour for a flat fill, else a qlineargradient.
std::string cssFill(const Fill& fill);

// The colour a flat area stands in for the fill with (its middle): the
// palette's plain roles take it.
Colour representativeColour(const Fill& fill);

}  // namespace ravelko::she
