// Where every control of the window stands and in which font, for the dots
// per inch of the screen the window is on: the description's pixels are at
// 96, and a window moved to a screen of another scale is laid out afresh.
#pragma once

#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "ui/window_description.h"

namespace ravelko {

class WindowLayout {
 public:
  explicit WindowLayout(const WindowDescription& description) : description_(description) {}
  ~WindowLayout();
  WindowLayout(const WindowLayout&) = delete;
  WindowLayout& operator=(const WindowLayout&) = delete;

  void setDpi(UINT dpi) { dpi_ = dpi == 0 ? 96 : dpi; }
  int scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  // A control to lay out (the description must outlive the layout).
  void add(HWND control, const ControlDescription& description);
  // The tab control's pages, which lie inside its frame, and the tooltip
  // whose tools are its tabs (tool n: tab n).
  void setPages(HWND tabs, std::vector<HWND> pages, HWND tabTip);

  // Places, sizes and gives fonts to every control for the current scale.
  // GUI thread only.
  void apply();

 private:
  HFONT fontFor(int pixels);
  void placeTabs(const ControlDescription& c);

  const WindowDescription& description_;
  UINT dpi_ = 96;
  std::vector<std::pair<HWND, const ControlDescription*>> controls_;
  std::map<int, HFONT> fonts_;  // by pixel height at the current scale
  std::vector<HFONT> madeFonts_;
  HWND tabs_ = nullptr;
  HWND tabTip_ = nullptr;
  std::vector<HWND> pages_;
  POINT pageOrigin_{0, 0};
};

}  // namespace ravelko
