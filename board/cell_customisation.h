// What the host changed about one cell of the board, and the board's changes
// as a whole. A field left empty keeps the shipped cell's own.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>

namespace ravelko {

constexpr int kBoardRows = 7;
constexpr int kBoardColumns = 7;

// A cell by row and column, each from 1, as the board's grid counts them.
struct CellAddress {
  int row = 0;
  int column = 0;
  auto operator<=>(const CellAddress&) const = default;
  bool valid() const {
    return row >= 1 && row <= kBoardRows && column >= 1 && column <= kBoardColumns;
  }
};

struct CellCustomisation {
  std::optional<std::string> sound = {};    // absolute UTF-8 path of the host's copy
  std::optional<std::string> caption = {};  // UTF-8, 1 to kMaxCaptionCharacters characters
  std::optional<double> gainDb = {};        // loudness gain, kMinGainDb to kMaxGainDb
  std::optional<std::string> hotkey = {};   // kept as written; its meaning belongs to the hotkeys
  bool operator==(const CellCustomisation&) const = default;
  bool empty() const { return !sound && !caption && !gainDb && !hotkey; }
};

using BoardCustomisation = std::map<CellAddress, CellCustomisation>;

// A caption is what fits a cell's two lines.
constexpr std::size_t kMaxCaptionCharacters = 12;
// Bounds of a stored gain: the loudness rule never raises a sound by more
// than kMaxGainDb, and a sound that needs more than kMinGainDb of cut is not
// one a host means to hear.
constexpr double kMinGainDb = -60.0;
constexpr double kMaxGainDb = 20.0;
// Longest stored hotkey, in bytes.
constexpr std::size_t kMaxHotkeyBytes = 64;

}  // namespace ravelko
