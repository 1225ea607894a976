#include "ui/window_layout_win32.h"

#include <commctrl.h>

namespace ravelko {

WindowLayout::~WindowLayout() {
  for (HFONT font : madeFonts_) DeleteObject(font);
}

void WindowLayout::add(HWND control, const ControlDescription& description) {
  controls_.emplace_back(control, &description);
}

void WindowLayout::setPages(HWND tabs, std::vector<HWND> pages, HWND tabTip) {
  tabs_ = tabs;
  tabTip_ = tabTip;
  pages_ = std::move(pages);
}

// "宋体" of that height at weight 400 in the GB2312 set, or the default GUI
// font, which Windows makes for the system's scale: on a screen of another
// scale it is made afresh at its height there. One per height.
HFONT WindowLayout::fontFor(int pixels) {
  auto found = fonts_.find(pixels);
  if (found != fonts_.end()) return found->second;
  HFONT font = nullptr;
  if (pixels > 0) {
    font = CreateFontW(-scaled(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"宋体");
  } else if (const int system = static_cast<int>(GetDpiForSystem());
             system != static_cast<int>(dpi_) && system > 0) {
    LOGFONTW stock{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
    stock.lfHeight = MulDiv(stock.lfHeight, static_cast<int>(dpi_), system);
    font = CreateFontIndirectW(&stock);
  } else {
    return fonts_[pixels] = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  if (font != nullptr) madeFonts_.push_back(font);
  return fonts_[pixels] = font;
}

void WindowLayout::placeTabs(const ControlDescription& c) {
  SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(description_.tabFontPixels)),
               TRUE);
  SendMessageW(tabs_, TCM_SETITEMSIZE, 0, MAKELPARAM(0, scaled(description_.tabStripHeight)));
  // Pages fill the tab control's display area, inside its frame; their
  // controls' places are in the tab control's coordinates all the same.
  RECT area{0, 0, scaled(c.width), scaled(c.height)};
  SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
  pageOrigin_ = {area.left, area.top};
  for (HWND page : pages_) {
    SetWindowPos(page, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (tabTip_ == nullptr) return;
  const auto count = static_cast<UINT_PTR>(SendMessageW(tabs_, TCM_GETITEMCOUNT, 0, 0));
  for (UINT_PTR i = 0; i < count; ++i) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = tabs_;
    tool.uId = i;
    SendMessageW(tabs_, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&tool.rect));
    SendMessageW(tabTip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void WindowLayout::apply() {
  // The old fonts stay alive until every control has its new one.
  std::vector<HFONT> oldFonts = std::move(madeFonts_);
  madeFonts_.clear();
  fonts_.clear();
  // Window controls come first in the list, so the pages are placed before
  // their controls are.
  for (const auto& [control, c] : controls_) {
    const POINT offset = c->page == kOnWindow ? POINT{0, 0} : pageOrigin_;
    SetWindowPos(control, nullptr, scaled(c->x) - offset.x, scaled(c->y) - offset.y,
                 scaled(c->width), scaled(c->height), SWP_NOZORDER | SWP_NOACTIVATE);
    if (c->kind == ControlKind::TabControl) {
      placeTabs(*c);
      continue;
    }
    HFONT font = fontFor(c->fontPixels);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (c->kind == ControlKind::ListBox) {
      // One pixel (at 96 dots per inch) taller than the font's standard item.
      HDC dc = GetDC(control);
      HGDIOBJ old = SelectObject(dc, font);
      TEXTMETRICW metrics{};
      GetTextMetricsW(dc, &metrics);
      SelectObject(dc, old);
      ReleaseDC(control, dc);
      SendMessageW(control, LB_SETITEMHEIGHT, 0,
                   metrics.tmHeight + scaled(description_.listItemExtraPixels));
    }
  }
  for (HFONT font : oldFonts) DeleteObject(font);
}

}  // namespace ravelko
