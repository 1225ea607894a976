// Reading ".SHE" bytes into a Skin, checking everything before anything is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "skin/library/she_skin.h"

namespace ravelko::she {

// Decodes size bytes at data into skin. Returns SKINH_OK, or the SKINH_E_*
// code (skin_library_abi.h) of the first fault found, leaving skin unspecified.
// Never reads outside [data, data + size).
int readSkin(const std::uint8_t* data, std::size_t size, Skin& skin);

}  // namespace ravelko::she
