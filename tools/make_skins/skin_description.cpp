/*
 * Turns a skin description into a she::Skin. skinFromDescription reads the text line by line:
 * theme keys are checked and stored as raw text in a Theme, and any other key must name a format
 * property and is kept as a pending override. After the last line, derive computes every property
 * from the theme keys using the colour-mixing helpers, then the overrides are parsed by their
 * property's kind and replace the derived values. Parse errors raised while reading lines are
 * rethrown as runtime_errors prefixed with the line number.
 */
#include "tools/make_skins/skin_description.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ravelko::make_skins {
namespace {

using she::Colour;
using she::Direction;
using she::Fill;
using she::Font;
using she::Length;
using she::Property;
using she::Skin;
using she::Value;

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

// Strips spaces, tabs and carriage returns from both ends, so CRLF files parse like LF ones; an
// all-blank string becomes empty.
std::string trim(const std::string& s) {
  std::size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  std::size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// Accepts '#' plus 6 or 8 hex digits. The digit check from index 1 guarantees stoul consumes
// everything. Six digits get an opaque alpha: "#336699" gives 0x336699 | 0xFF000000 = 0xFF336699.
Colour parseColour(const std::string& text) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9) ||
      text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
    fail("not a colour: \"" + text + "\"");
  }
  std::uint32_t value = static_cast<std::uint32_t>(std::stoul(text.substr(1), nullptr, 16));
  return Colour{text.size() == 7 ? 0xFF000000u | value : value};
}

// A decimal whose digits must consume the whole text and not exceed kMaxLength. A stoul exception
// is turned into used = 0 so it ends in the same "not a length" message.
std::uint16_t parseLength(const std::string& text) {
  std::size_t used = 0;
  unsigned long value = 0;
  try {
    value = std::stoul(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || value > she::kMaxLength) fail("not a length: \"" + text + "\"");
  return static_cast<std::uint16_t>(value);
}

// "flat" puts its single colour at position 0. Gradient stops map a percent to 0..255 by percent *
// 2.55 rounded, so 50 gives 127.5, which rounds to 128. Either way there must be between 1 and
// kMaxStops stops.
Fill parseFill(const std::string& text) {
  std::istringstream in(text);
  std::string direction;
  in >> direction;
  Fill fill;
  if (direction == "flat") {
    std::string colour;
    in >> colour;
    fill.stops.push_back({0, parseColour(colour)});
  } else if (direction == "vertical" || direction == "horizontal") {
    fill.direction = direction == "vertical" ? Direction::Vertical : Direction::Horizontal;
    std::string stop;
    while (in >> stop) {
      std::size_t colon = stop.find(':');
      if (colon == std::string::npos) fail("not a stop: \"" + stop + "\"");
      int percent = std::stoi(stop.substr(0, colon));
      if (percent < 0 || percent > 100) fail("stop outside 0..100: \"" + stop + "\"");
      fill.stops.push_back({static_cast<std::uint8_t>(std::lround(percent * 2.55)),
                            parseColour(stop.substr(colon + 1))});
    }
  } else {
    fail("not a fill: \"" + text + "\"");
  }
  if (fill.stops.empty() || fill.stops.size() > she::kMaxStops) fail("bad stop count: " + text);
  return fill;
}

// Reads pixels and weight as numbers and takes the rest of the line, trimmed, as the family list:
// "13 400 Sans,Serif" gives 13, 400, "Sans,Serif". A failed number read sets fail without eof and
// is rejected; a missing family leaves it empty for isValidFamily to judge.
Font parseFont(const std::string& text) {
  std::istringstream in(text);
  Font font;
  in >> font.pixels >> font.weight;
  std::getline(in, font.family);
  font.family = trim(font.family);
  if (!in.eof() && in.fail()) fail("not a font: \"" + text + "\"");
  if (!she::isValidFamily(font.family)) fail("not a family list: \"" + font.family + "\"");
  return font;
}

// Picks the parser by the property's kind. The fail after the switch is reached only for a kind
// value outside the four cases.
Value parseValue(she::Kind kind, const std::string& text) {
  switch (kind) {
    case she::Kind::Colour:
      return parseColour(text);
    case she::Kind::Length:
      return Length{parseLength(text)};
    case she::Kind::Fill:
      return parseFill(text);
    case she::Kind::Font:
      return parseFont(text);
  }
  fail("unknown kind");
}

// Colour arithmetic on 0xAARRGGBB, channel by channel; alpha stays the first's.
Colour mix(Colour a, Colour b, double t) {
  std::uint32_t out = a.argb & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    double x = (a.argb >> shift) & 0xFF;
    double y = (b.argb >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::lround(x + (y - x) * t)) << shift;
  }
  return out == a.argb ? a : Colour{out};
}
Colour lighten(Colour c, double t) { return mix(c, Colour{0xFFFFFFFF}, t); }
Colour darken(Colour c, double t) { return mix(c, Colour{0xFF000000}, t); }
double luminance(Colour c) {
  return (0.299 * ((c.argb >> 16) & 0xFF) + 0.587 * ((c.argb >> 8) & 0xFF) +
          0.114 * (c.argb & 0xFF)) /
         255.0;
}
// Bright backgrounds above 0.6 get dark grey text and all others white: on white (1.0) the result
// is 0xFF2A2A2A.
Colour readableOn(Colour background) {
  return luminance(background) > 0.6 ? Colour{0xFF2A2A2A} : Colour{0xFFFFFFFF};
}

Fill flat(Colour c) { return Fill{Direction::Flat, {{0, c}}}; }
Fill vertical(std::initializer_list<she::Stop> stops) { return Fill{Direction::Vertical, stops}; }

// A button face of colour b shaded as style asks.
Fill face(const std::string& style, Colour b) {
  if (style == "flat") return flat(b);
  if (style == "soft") return vertical({{0, lighten(b, 0.35)}, {255, b}});
  // The stops at 122 and 133 (about 48% and 52%) make the lightened upper half end in a near-sharp
  // edge before the plain colour below.
  if (style == "gloss") {
    return vertical(
        {{0, lighten(b, 0.6)}, {122, lighten(b, 0.22)}, {133, b}, {255, darken(b, 0.06)}});
  }
  fail("style must be flat, soft or gloss, not \"" + style + "\"");
}

// The theme keys and their values, as written.
struct Theme {
  std::map<std::string, std::string> keys;
  // Throws rather than inserting, so reading a required key is also its presence check; has()
  // serves the optional keys window and base.
  const std::string& operator[](const std::string& key) const {
    auto it = keys.find(key);
    if (it == keys.end()) fail("theme key missing: " + key);
    return it->second;
  }
  bool has(const std::string& key) const { return keys.count(key) != 0; }
};

// Needs accent, surface, text, button, style, radius, border and font; window and base fall back
// to values derived from surface. A surface counts as dark below luminance 0.45: #202020 gives
// 32/255 ≈ 0.13, so base becomes surface darkened by 25% instead of lightened by 60%.
Skin derive(const Theme& theme) {
  const Colour accent = parseColour(theme["accent"]);
  const Colour surface = parseColour(theme["surface"]);
  const Colour text = parseColour(theme["text"]);
  const Colour button = parseColour(theme["button"]);
  const std::string style = theme["style"];
  const std::uint16_t radius = parseLength(theme["radius"]);
  const std::uint16_t border = parseLength(theme["border"]);
  const Font font = parseFont(theme["font"]);
  const bool dark = luminance(surface) < 0.45;
  const Fill window = theme.has("window") ? parseFill(theme["window"])
                                          : vertical({{0, surface}, {255, darken(surface, 0.06)}});
  const Colour base = theme.has("base") ? parseColour(theme["base"])
                      : dark            ? darken(surface, 0.25)
                                        : lighten(surface, 0.6);
  const Colour line = mix(surface, text, 0.3);
  const Colour buttonText = readableOn(button);

  std::map<Property, Value> v;
  v[Property::WindowFill] = window;
  v[Property::WindowText] = text;
  v[Property::TextFont] = font;
  v[Property::ButtonFill] = face(style, button);
  v[Property::ButtonText] = buttonText;
  v[Property::ButtonBorder] = mix(button, text, 0.35);
  v[Property::ButtonBorderWidth] = Length{border};
  v[Property::ButtonRadius] = Length{radius};
  v[Property::ButtonHoverFill] = face(style, dark ? lighten(button, 0.12) : lighten(button, 0.2));
  v[Property::ButtonHoverBorder] = accent;
  v[Property::ButtonPressedFill] =
      vertical({{0, darken(button, 0.2)}, {255, darken(button, 0.06)}});
  v[Property::ButtonPressedText] = buttonText;
  v[Property::ButtonFocusBorder] = accent;
  v[Property::ButtonFont] = font;
  v[Property::ListBorder] = line;
  v[Property::ListBorderWidth] = Length{border};
  // Each control kind caps the theme radius: lists and tabs at 6, scroll bars at 5, inputs at 4. A
  // radius of 10 gives lists 6 and inputs 4.
  v[Property::ListRadius] = Length{std::min<std::uint16_t>(radius, 6)};
  v[Property::ListSelectionFill] = vertical({{0, lighten(accent, 0.15)}, {255, accent}});
  v[Property::ListSelectionText] = readableOn(accent);
  v[Property::ScrollTrack] = flat(mix(surface, text, 0.07));
  v[Property::ScrollHandle] = flat(mix(accent, surface, 0.4));
  v[Property::ScrollHandleHover] = flat(accent);
  v[Property::ScrollWidth] = Length{10};
  v[Property::ScrollRadius] = Length{std::min<std::uint16_t>(radius, 5)};
  v[Property::TabPaneFill] = flat(surface);
  v[Property::TabPaneBorder] = line;
  v[Property::TabFill] = flat(mix(surface, text, 0.08));
  v[Property::TabText] = text;
  v[Property::TabSelectedFill] = flat(surface);
  v[Property::TabSelectedText] = mix(accent, text, 0.3);
  v[Property::TabHoverFill] = flat(mix(surface, accent, 0.2));
  v[Property::TabRadius] = Length{std::min<std::uint16_t>(radius, 6)};
  v[Property::TabBorderWidth] = Length{border};
  v[Property::LabelText] = text;
  v[Property::DialogFill] = vertical({{0, surface}, {255, mix(surface, text, 0.05)}});
  v[Property::DialogText] = text;
  v[Property::InputFill] = base;
  v[Property::InputText] = text;
  v[Property::InputBorder] = line;
  v[Property::InputRadius] = Length{std::min<std::uint16_t>(radius, 4)};
  v[Property::TooltipFill] = flat(mix(surface, accent, 0.15));
  v[Property::TooltipText] = text;
  v[Property::TooltipBorder] = accent;
  v[Property::Highlight] = accent;
  v[Property::HighlightText] = readableOn(accent);
  v[Property::Base] = base;

  Skin skin;
  // Slots are filled in kProperties order, and v.at throws out_of_range for any listed property
  // not assigned above, so each property in the format needs a derived value here.
  for (std::size_t i = 0; i < she::kPropertyCount; ++i) {
    skin.values[i] = v.at(she::kProperties[i].id);
  }
  return skin;
}

// Throws when value is not of the theme key's kind, so that the error can
// name its line.
void checkThemeValue(const std::string& key, const std::string& value) {
  if (key == "window") {
    parseFill(value);
  } else if (key == "radius" || key == "border") {
    parseLength(value);
  } else if (key == "font") {
    parseFont(value);
  } else if (key == "style") {
    // Style is checked by shading a default colour; only whether face throws matters.
    face(value, Colour{});
  } else {
    // The remaining theme keys (accent, surface, text, button, base) are all colours.
    parseColour(value);
  }
}

}  // namespace

Skin skinFromDescription(const std::string& text) {
  static const char* const kThemeKeys[] = {"accent", "surface", "text",   "window", "button",
                                           "style",  "radius",  "border", "font",   "base"};
  Theme theme;
  std::vector<std::pair<const she::PropertyInfo*, std::string>> overrides;
  std::istringstream in(text);
  std::string line;
  // Blank and comment lines are counted too, so the reported number matches the line in an editor.
  for (int number = 1; std::getline(in, line); ++number) {
    try {
      line = trim(line);
      // The '#' test runs after trimming, so indented comments are skipped too; a colour value's
      // '#' comes after '=' and is unaffected.
      if (line.empty() || line[0] == '#') continue;
      std::size_t equals = line.find('=');
      if (equals == std::string::npos) fail("expected key = value");
      const std::string key = trim(line.substr(0, equals));
      const std::string value = trim(line.substr(equals + 1));
      if (std::find(std::begin(kThemeKeys), std::end(kThemeKeys), key) != std::end(kThemeKeys)) {
        checkThemeValue(key, value);
        // A theme key given twice keeps its last value.
        theme.keys[key] = value;
      } else if (const she::PropertyInfo* info = she::findPropertyByName(key)) {
        // Overrides stay in text order and are applied after derive, so a property set twice ends
        // with its last value.
        overrides.emplace_back(info, value);
      } else {
        fail("unknown key \"" + key + "\"");
      }
    } catch (const std::exception& e) {
      fail("line " + std::to_string(number) + ": " + e.what());
    }
  }
  Skin skin = derive(theme);
  for (const auto& [info, value] : overrides) {
    // propertyIndex turns the property id into its slot, the same slot derive filled through
    // kProperties.
    skin.values[she::propertyIndex(info->id)] = parseValue(info->kind, value);
  }
  return skin;
}

}  // namespace ravelko::make_skins
