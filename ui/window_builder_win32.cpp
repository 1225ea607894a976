#include "ui/window_builder_win32.h"

#include <commctrl.h>

#include <map>
#include <vector>

#include "ui/control_classes_win32.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

// Buttons wrap their captions and never act as the default button.
constexpr DWORD kButtonStyle = BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER;
constexpr DWORD kListStyle =
    LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS | WS_VSCROLL;

class Builder {
 public:
  Builder(const WindowDescription& description, HBITMAP banner, HINSTANCE instance,
          MainWindow& window)
      : description_(description), banner_(banner), instance_(instance), window_(window) {}

  bool build() {
    // Each control goes to the bottom of its container's stack as it is
    // made, so description order (top first) is stacking order. Window
    // controls first: the tab control must exist before its pages are filled.
    for (const ControlDescription& c : description_.controls) {
      if (c.page == kOnWindow && !create(c)) return false;
    }
    for (const ControlDescription& c : description_.controls) {
      if (c.page != kOnWindow && !create(c)) return false;
    }
    window_.setPages(tabs_, pages_, description_.pageHint);
    return true;
  }

 private:
  // A named font of that height, "宋体" at weight 400 in the GB2312 set, or
  // the default GUI font; one of each height, kept by the window.
  HFONT fontFor(int pixels) {
    auto found = fonts_.find(pixels);
    if (found != fonts_.end()) return found->second;
    HFONT font = nullptr;
    if (pixels > 0) {
      font = CreateFontW(-window_.scaled(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                         GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"宋体");
    } else if (window_.scaled(96) != 96) {
      // The stock font is made for 96 dots per inch.
      LOGFONTW stock{};
      GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock);
      stock.lfHeight = window_.scaled(stock.lfHeight);
      font = CreateFontIndirectW(&stock);
    } else {
      return fonts_[pixels] = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    if (font != nullptr) window_.keep(font);
    return fonts_[pixels] = font;
  }

  // The container and the offset of places within it: the window's client
  // area, or a page, which lies inside the tab control's frame while places
  // are in the tab control's own coordinates.
  HWND containerFor(const ControlDescription& c, POINT* offset) {
    *offset = {0, 0};
    if (c.page == kOnWindow) return window_.handle();
    if (c.page > static_cast<int>(pages_.size())) return nullptr;
    *offset = pageOrigin_;
    return pages_[static_cast<std::size_t>(c.page - 1)];
  }

  bool create(const ControlDescription& c) {
    POINT offset;
    HWND parent = containerFor(c, &offset);
    if (parent == nullptr) return false;
    if (c.kind == ControlKind::CommonDialog) {
      // A component, never seen: the open-file dialog is made when used.
      window_.addControl(c, nullptr);
      return true;
    }
    const int id = window_.nextControlId();
    const int x = window_.scaled(c.x) - offset.x;
    const int y = window_.scaled(c.y) - offset.y;
    const int w = window_.scaled(c.width);
    const int h = window_.scaled(c.height);
    DWORD style = WS_CHILD | (c.tabStop ? WS_TABSTOP : 0);
    HWND control = nullptr;
    ControlLook look;
    look.textColour = static_cast<COLORREF>(c.textColour == kDefaultColour ? 0 : c.textColour);
    look.pointingHand = c.pointer == Pointer::PointingHand;
    const std::wstring text = wideFromText(c.text);
    switch (c.kind) {
      case ControlKind::Button:
        control = make(0, L"BUTTON", text, style | kButtonStyle | WS_CLIPSIBLINGS, x, y, w, h,
                       parent, id, nullptr);
        break;
      case ControlKind::Label:
        control = make(0, kLabelClass, text, style | WS_CLIPSIBLINGS, x, y, w, h, parent, id, &look);
        break;
      case ControlKind::TransparentLabel:
        // It draws what lies beneath it itself, so that shows between the letters.
        look.transparent = true;
        control = make(0, kLabelClass, text, style | WS_CLIPSIBLINGS, x, y, w, h, parent, id, &look);
        break;
      case ControlKind::PictureBox:
        look.isPicture = true;
        look.picture = banner_;
        control = make(0, kPictureClass, text, style | WS_CLIPSIBLINGS, x, y, w, h, parent, id, &look);
        break;
      case ControlKind::ListBox:
        control = make(WS_EX_CLIENTEDGE, L"LISTBOX", text, style | kListStyle | WS_CLIPSIBLINGS, x,
                       y, w, h, parent, id, nullptr);
        break;
      case ControlKind::TabControl:
        control = makeTabs(text, style, x, y, w, h, parent, id);
        break;
      case ControlKind::CommonDialog:
        break;
    }
    if (control == nullptr) return false;
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(c.fontPixels)), FALSE);
    if (c.kind == ControlKind::ListBox) {
      // One pixel taller than the font's standard item.
      const LRESULT standard = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
      SendMessageW(control, LB_SETITEMHEIGHT, 0, standard + window_.scaled(description_.listItemExtraPixels));
    }
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (c.visible) ShowWindow(control, SW_SHOWNA);
    window_.addControl(c, control);
    return true;
  }

  HWND make(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style, int x,
            int y, int w, int h, HWND parent, int id, ControlLook* look) {
    return CreateWindowExW(exStyle, className, text.c_str(), style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, look);
  }

  HWND makeTabs(const std::wstring& text, DWORD style, int x, int y, int w, int h, HWND parent,
                int id) {
    // The tab control clips its pages and lies beneath the banner.
    tabs_ = make(WS_EX_CONTROLPARENT, WC_TABCONTROLW, text,
                 style | TCS_TOOLTIPS | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, w, h, parent, id,
                 nullptr);
    if (tabs_ == nullptr) return nullptr;
    SendMessageW(tabs_, WM_SETFONT, reinterpret_cast<WPARAM>(fontFor(description_.tabFontPixels)),
                 FALSE);
    SendMessageW(tabs_, TCM_SETITEMSIZE, 0,
                 MAKELPARAM(0, window_.scaled(description_.tabStripHeight)));
    int index = 0;
    for (const Text& title : description_.pageTitles) {
      std::wstring caption = wideFromText(title);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(index++),
                   reinterpret_cast<LPARAM>(&item));
    }
    if (HWND tip = reinterpret_cast<HWND>(SendMessageW(tabs_, TCM_GETTOOLTIPS, 0, 0))) {
      SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, description_.tooltipDelayMs);
    }
    // Pages fill the tab control's display area, inside its frame.
    RECT area{0, 0, w, h};
    SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    pageOrigin_ = {area.left, area.top};
    for (std::size_t i = 0; i < description_.pageTitles.size(); ++i) {
      HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kTabPageClass, L"",
                                  WS_CHILD | WS_CLIPSIBLINGS, area.left, area.top,
                                  area.right - area.left, area.bottom - area.top, tabs_, nullptr,
                                  instance_, nullptr);
      if (page == nullptr) return nullptr;
      pages_.push_back(page);
    }
    return tabs_;
  }

  const WindowDescription& description_;
  HBITMAP banner_;
  HINSTANCE instance_;
  MainWindow& window_;
  std::map<int, HFONT> fonts_;
  HWND tabs_ = nullptr;
  std::vector<HWND> pages_;
  POINT pageOrigin_{0, 0};
};

}  // namespace

std::unique_ptr<MainWindow> buildMainWindow(const WindowDescription& description, HBITMAP banner,
                                            HINSTANCE instance, UINT dpi) {
  if (!isUsableDescription(description) || banner == nullptr) {
    if (banner != nullptr) DeleteObject(banner);
    return nullptr;
  }
  auto window = std::make_unique<MainWindow>(description, instance, dpi);
  window->keep(banner);
  if (!window->created()) return nullptr;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  if (!Builder(description, banner, instance, *window).build()) return nullptr;
  return window;
}

}  // namespace ravelko
