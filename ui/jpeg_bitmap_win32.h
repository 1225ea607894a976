// Decodes a baseline JPEG held in memory with libjpeg's IJG interface into a
// bitmap that GDI can draw.
#pragma once

#include <windows.h>

#include <cstddef>

namespace ravelko {

// A top-down 24-bit DIB section the caller deletes (DeleteObject); null when
// the data is not a three-component JPEG libjpeg can decode, never a crash.
HBITMAP bitmapFromJpeg(const unsigned char* data, std::size_t size);

}  // namespace ravelko
