// Data built into the program.
#pragma once

#include <QIcon>
#include <cstddef>
#include <span>

namespace ravelko {

// The banner picture: a baseline JPEG of 770 x 200 with three components.
std::span<const unsigned char> bannerJpeg();

// The program's icon: 16, 24, 32 and 48 pixels, each in 8-bit and 32-bit colour.
QIcon programIcon();

}  // namespace ravelko
