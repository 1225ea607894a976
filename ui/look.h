// Colours and fonts of the window description, as Qt values.
#pragma once

#include <QColor>
#include <QFont>
#include <cstdint>

namespace ravelko {

// 0x00BBGGRR -> QColor; the default colour becomes `fallback`.
QColor colourFrom(std::uint32_t bbggrr, const QColor& fallback);

// 0 -> the application's default GUI font; h -> "宋体" with a character
// height of h pixels, weight 400, falling back to an installed CJK face.
QFont fontFrom(int pixelHeight);

}  // namespace ravelko
