// Decodes a baseline JPEG held in memory with libjpeg's IJG interface.
#pragma once

#include <QImage>
#include <cstddef>

namespace ravelko {

// A null image when the data is not a JPEG libjpeg can decode, never a crash.
QImage decodeJpeg(const unsigned char* data, std::size_t size);

}  // namespace ravelko
