// Writing a Skin as ".SHE" bytes (the skin maker and the tests).
#pragma once

#include <cstdint>
#include <vector>

#include "skin/library/she_skin.h"

namespace ravelko::she {

// The bytes of skin, properties in the order of kProperties.
// REQUIRES: every value is within the format's limits (readSkin accepts the result).
std::vector<std::uint8_t> writeSkin(const Skin& skin);

}  // namespace ravelko::she
