// The data the program carries for its look: 33 skins and the file image of
// the skinning library that draws them.
#pragma once

#include <cstdint>
#include <span>

namespace ravelko {

inline constexpr int kFirstSkin = 1;
inline constexpr int kLastSkin = 33;

// The bytes of skin number (1..33); empty for any other number.
std::span<const std::uint8_t> skinCatalogue(int number);

// The whole file SkinH_EL.dll, as built with the program.
std::span<const std::uint8_t> skinLibraryImage();

}  // namespace ravelko
