// Text and ByteSet: the two value types every module shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ravelko {

// A caption, file name, path, INI name or value, or link, held as GBK bytes
// (GB18030 where a character lies outside GBK). Lengths and positions count
// bytes. Convert at the boundaries only (see encoding.h).
using Text = std::string;

// A counted byte array: whole files and the program's carried data.
using ByteSet = std::vector<std::uint8_t>;

}  // namespace ravelko
