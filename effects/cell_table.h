// The effect board's 49 cells: which button does what. The buttons
// themselves, with their places and captions, belong to the window
// description; a cell names its button as the description does.
#pragma once

#include <array>

namespace ravelko {

enum class CellAction { Clip, Pause, PinOn, PinOff };

struct EffectCell {
  const char* control;  // button name in the window description (UTF-8)
  CellAction action;
  const char* clip;     // for Clip: "/file.mp3", joined to RunDirectory as is
};

// In grid order: row by row, left to right.
const std::array<EffectCell, 49>& effectCells();

}  // namespace ravelko
