// The ".SHE" skin format: the one definition of its layout, read by the
// library (she_reader.h) and written by the skin maker (she_writer.h).
//
// All integers are little-endian.
//   header (20 bytes): ".SHE" | u16 version | u16 header size (20) |
//                      u32 body size | u32 record count | u32 CRC-32 of the body
//   body: record count records, each u16 property id | u16 payload size | payload,
//         filling the body exactly; a file is header + body and nothing more.
// Every property of kProperties appears exactly once. Payloads by value kind:
//   Colour: u32 0xAARRGGBB
//   Length: u16 pixels, at most kMaxLength
//   Fill:   u8 direction (Direction) | u8 stop count n (1..kMaxStops; 1 for Flat) |
//           n x (u8 position 0..255, non-decreasing | u32 colour)
//   Font:   u16 pixel size (kMinFontPixels..kMaxFontPixels) | u16 weight (100..900,
//           a multiple of 100) | u8 family length (1..kMaxFamilyBytes) | family:
//           UTF-8, comma-separated names of letters, digits, spaces, '-' and '_'
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelko::she {

inline constexpr char kMagic[4] = {'.', 'S', 'H', 'E'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 20;
inline constexpr std::size_t kVersionOffset = 4;
inline constexpr std::size_t kHeaderSizeOffset = 6;
inline constexpr std::size_t kBodySizeOffset = 8;
inline constexpr std::size_t kRecordCountOffset = 12;
inline constexpr std::size_t kChecksumOffset = 16;
inline constexpr std::size_t kRecordHeaderSize = 4;
// A skin is a few hundred bytes; anything far larger is not one of ours.
inline constexpr std::size_t kMaxSkinSize = 1 << 20;

inline constexpr std::uint16_t kMaxLength = 64;
inline constexpr std::size_t kMaxStops = 4;
inline constexpr std::uint16_t kMinFontPixels = 6;
inline constexpr std::uint16_t kMaxFontPixels = 48;
inline constexpr std::size_t kMaxFamilyBytes = 120;

enum class Kind : std::uint8_t { Colour, Length, Fill, Font };
enum class Direction : std::uint8_t { Flat = 0, Vertical = 1, Horizontal = 2 };

// Property ids are stable across versions: a new version may add ids but never
// reuses one.
enum class Property : std::uint16_t {
  WindowFill = 1,
  WindowText = 2,
  TextFont = 3,
  ButtonFill = 10,
  ButtonText = 11,
  ButtonBorder = 12,
  ButtonBorderWidth = 13,
  ButtonRadius = 14,
  ButtonHoverFill = 15,
  ButtonHoverBorder = 16,
  ButtonPressedFill = 17,
  ButtonPressedText = 18,
  ButtonFocusBorder = 19,
  ButtonFont = 20,
  ListBorder = 30,
  ListBorderWidth = 31,
  ListRadius = 32,
  ListSelectionFill = 33,
  ListSelectionText = 34,
  ScrollTrack = 40,
  ScrollHandle = 41,
  ScrollHandleHover = 42,
  ScrollWidth = 43,
  ScrollRadius = 44,
  TabPaneFill = 50,
  TabPaneBorder = 51,
  TabFill = 52,
  TabText = 53,
  TabSelectedFill = 54,
  TabSelectedText = 55,
  TabHoverFill = 56,
  TabRadius = 57,
  TabBorderWidth = 58,
  LabelText = 60,
  DialogFill = 70,
  DialogText = 71,
  InputFill = 72,
  InputText = 73,
  InputBorder = 74,
  InputRadius = 75,
  TooltipFill = 80,
  TooltipText = 81,
  TooltipBorder = 82,
  Highlight = 90,
  HighlightText = 91,
  Base = 92,
};

struct PropertyInfo {
  Property id;
  Kind kind;
  std::string_view name;  // the key in the skin maker's descriptions
};

inline constexpr PropertyInfo kProperties[] = {
    {Property::WindowFill, Kind::Fill, "window.fill"},
    {Property::WindowText, Kind::Colour, "window.text"},
    {Property::TextFont, Kind::Font, "text.font"},
    {Property::ButtonFill, Kind::Fill, "button.fill"},
    {Property::ButtonText, Kind::Colour, "button.text"},
    {Property::ButtonBorder, Kind::Colour, "button.border"},
    {Property::ButtonBorderWidth, Kind::Length, "button.border_width"},
    {Property::ButtonRadius, Kind::Length, "button.radius"},
    {Property::ButtonHoverFill, Kind::Fill, "button.hover.fill"},
    {Property::ButtonHoverBorder, Kind::Colour, "button.hover.border"},
    {Property::ButtonPressedFill, Kind::Fill, "button.pressed.fill"},
    {Property::ButtonPressedText, Kind::Colour, "button.pressed.text"},
    {Property::ButtonFocusBorder, Kind::Colour, "button.focus.border"},
    {Property::ButtonFont, Kind::Font, "button.font"},
    {Property::ListBorder, Kind::Colour, "list.border"},
    {Property::ListBorderWidth, Kind::Length, "list.border_width"},
    {Property::ListRadius, Kind::Length, "list.radius"},
    {Property::ListSelectionFill, Kind::Fill, "list.selection.fill"},
    {Property::ListSelectionText, Kind::Colour, "list.selection.text"},
    {Property::ScrollTrack, Kind::Fill, "scroll.track"},
    {Property::ScrollHandle, Kind::Fill, "scroll.handle"},
    {Property::ScrollHandleHover, Kind::Fill, "scroll.handle.hover"},
    {Property::ScrollWidth, Kind::Length, "scroll.width"},
    {Property::ScrollRadius, Kind::Length, "scroll.radius"},
    {Property::TabPaneFill, Kind::Fill, "tab.pane.fill"},
    {Property::TabPaneBorder, Kind::Colour, "tab.pane.border"},
    {Property::TabFill, Kind::Fill, "tab.fill"},
    {Property::TabText, Kind::Colour, "tab.text"},
    {Property::TabSelectedFill, Kind::Fill, "tab.selected.fill"},
    {Property::TabSelectedText, Kind::Colour, "tab.selected.text"},
    {Property::TabHoverFill, Kind::Fill, "tab.hover.fill"},
    {Property::TabRadius, Kind::Length, "tab.radius"},
    {Property::TabBorderWidth, Kind::Length, "tab.border_width"},
    {Property::LabelText, Kind::Colour, "label.text"},
    {Property::DialogFill, Kind::Fill, "dialog.fill"},
    {Property::DialogText, Kind::Colour, "dialog.text"},
    {Property::InputFill, Kind::Colour, "input.fill"},
    {Property::InputText, Kind::Colour, "input.text"},
    {Property::InputBorder, Kind::Colour, "input.border"},
    {Property::InputRadius, Kind::Length, "input.radius"},
    {Property::TooltipFill, Kind::Fill, "tooltip.fill"},
    {Property::TooltipText, Kind::Colour, "tooltip.text"},
    {Property::TooltipBorder, Kind::Colour, "tooltip.border"},
    {Property::Highlight, Kind::Colour, "highlight"},
    {Property::HighlightText, Kind::Colour, "highlight.text"},
    {Property::Base, Kind::Colour, "base"},
};

inline constexpr std::size_t kPropertyCount = std::size(kProperties);

// The entry of kProperties for id, or nullptr for an id this version lacks.
const PropertyInfo* findProperty(std::uint16_t id);
// Its index in kProperties (the slot a decoded skin keeps it in).
std::size_t propertyIndex(Property id);
// The entry whose name is name, or nullptr.
const PropertyInfo* findPropertyByName(std::string_view name);

// CRC-32 (IEEE 802.3, reflected, as zlib computes it).
std::uint32_t crc32(const std::uint8_t* data, std::size_t size);

// Whether family is a family list the format allows (see the layout above).
bool isValidFamily(std::string_view family);

}  // namespace ravelko::she
