// The one window, described as fixed data: its own properties and every
// control with kind, name, container, place, size, text, look, flags and the
// events it handles, in stacking order. The builder turns each row into a
// widget; nothing is created, moved or renamed afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace ravelko {

enum class ControlKind { Button, Label, TransparentLabel, PictureBox, ListBox, CommonDialog, TabControl };

enum class Pointer { Arrow, PointingHand };

// Events a control can hand to a handler. A bit set per control.
enum ControlEvent : unsigned {
  kNoEvent = 0,
  kClicked = 1u << 0,
  kLeftPressed = 1u << 1,
  kLeftReleased = 1u << 2,
  kDoubleClicked = 1u << 3,
};

// Colours are 0x00BBGGRR; this value means the system's button-face colour.
inline constexpr std::uint32_t kDefaultColour = 0xFF000000;

// Where a control lives: the window's client area, or a page of the tab
// control (places are then relative to the tab control's top-left corner).
inline constexpr int kOnWindow = 0;

struct ControlDescription {
  ControlKind kind;
  Text name;
  int page;  // kOnWindow, or 1..5
  int x, y, width, height;
  Text text;
  std::uint32_t textColour = kDefaultColour;
  std::uint32_t backColour = kDefaultColour;
  int fontPixels = 0;  // 0: the default GUI font; else "宋体" of that height
  Pointer pointer = Pointer::Arrow;
  bool visible = true;
  bool tabStop = false;
  unsigned events = kNoEvent;
};

struct WindowDescription {
  Text title;
  int outerWidth, outerHeight;
  int storedX, storedY;  // replaced by centring on the primary screen
  // Window controls first, top of the stack first; then the tab control's
  // controls, page by page, top of each page's stack first.
  std::vector<ControlDescription> controls;
  std::vector<Text> pageTitles;
  Text pageHint;       // every page's tooltip text
  int tabStripTop = 2;  // the strip covers the tab control's rows 2..21
  int tabStripHeight = 20;
  int tabFontPixels = 19;
  int tooltipDelayMs = 300;
  int listItemExtraPixels = 1;
};

// Built once on first use from the formulas and tables; lives to exit.
const WindowDescription& mainWindowDescription();

// The name of a grid button on a placeholder page (2..5); cell from 1.
Text placeholderButtonName(int page, int row, int column);

// Checks a description before anything is built from it: unique names,
// known pages, positive sizes. False means it cannot be used.
bool isUsableDescription(const WindowDescription& description);

}  // namespace ravelko
