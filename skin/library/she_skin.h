// A skin as values: what the reader makes of ".SHE" bytes and what the
// writer turns into them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "skin/library/she_format.h"

namespace ravelko::she {

struct Colour {
  std::uint32_t argb = 0xFF000000;
  bool operator==(const Colour&) const = default;
};

struct Length {
  std::uint16_t pixels = 0;
  bool operator==(const Length&) const = default;
};

struct Stop {
  std::uint8_t position = 0;  // 0..255 along the fill
  Colour colour;
  bool operator==(const Stop&) const = default;
};

struct Fill {
  Direction direction = Direction::Flat;
  std::vector<Stop> stops;
  bool operator==(const Fill&) const = default;
};

struct Font {
  std::uint16_t pixels = 12;
  std::uint16_t weight = 400;
  std::string family;
  bool operator==(const Font&) const = default;
};

// The alternative's index matches the Kind enumerator.
using Value = std::variant<Colour, Length, Fill, Font>;

// One value per property, in the order of kProperties.
struct Skin {
  std::array<Value, kPropertyCount> values;

  Colour colour(Property id) const { return std::get<Colour>(values[propertyIndex(id)]); }
  std::uint16_t length(Property id) const {
    return std::get<Length>(values[propertyIndex(id)]).pixels;
  }
  const Fill& fill(Property id) const { return std::get<Fill>(values[propertyIndex(id)]); }
  const Font& font(Property id) const { return std::get<Font>(values[propertyIndex(id)]); }
};

}  // namespace ravelko::she
