#include "ui/window_builder_win32.h"

#include <commctrl.h>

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
    window_.layout().setPages(tabs_, pages_, tip_);
    window_.layout().apply();
    window_.setPages(tabs_, pages_, tip_);
    return true;
  }

 private:
  // The container: the window's client area or a page of the tab control.
  HWND containerFor(const ControlDescription& c) {
    if (c.page == kOnWindow) return window_.handle();
    if (c.page > static_cast<int>(pages_.size())) return nullptr;
    return pages_[static_cast<std::size_t>(c.page - 1)];
  }

  bool create(const ControlDescription& c) {
    HWND parent = containerFor(c);
    if (parent == nullptr) return false;
    if (c.kind == ControlKind::CommonDialog) {
      // A component, never seen: the open-file dialog is made when used.
      window_.addControl(c, nullptr);
      return true;
    }
    const int id = window_.nextControlId();
    // Places, sizes and fonts come from the layout once all controls exist.
    DWORD style = WS_CHILD | (c.tabStop ? WS_TABSTOP : 0);
    HWND control = nullptr;
    ControlLook look;
    look.textColour = static_cast<COLORREF>(c.textColour == kDefaultColour ? 0 : c.textColour);
    look.pointingHand = c.pointer == Pointer::PointingHand;
    const std::wstring text = wideFromText(c.text);
    switch (c.kind) {
      case ControlKind::Button:
        control = make(0, L"BUTTON", text, style | kButtonStyle | WS_CLIPSIBLINGS,
                       parent, id, nullptr);
        break;
      case ControlKind::Label:
        control = make(0, kLabelClass, text, style | WS_CLIPSIBLINGS, parent, id, &look);
        break;
      case ControlKind::TransparentLabel:
        // It draws what lies beneath it itself, so that shows between the letters.
        look.transparent = true;
        control = make(0, kLabelClass, text, style | WS_CLIPSIBLINGS, parent, id, &look);
        break;
      case ControlKind::PictureBox:
        look.isPicture = true;
        look.picture = banner_;
        control = make(0, kPictureClass, text, style | WS_CLIPSIBLINGS, parent, id, &look);
        break;
      case ControlKind::ListBox:
        control = make(WS_EX_CLIENTEDGE, L"LISTBOX", text, style | kListStyle | WS_CLIPSIBLINGS,
                       parent, id, nullptr);
        break;
      case ControlKind::TabControl:
        control = makeTabs(text, style, parent, id);
        break;
      case ControlKind::CommonDialog:
        break;
    }
    if (control == nullptr) return false;
    window_.layout().add(control, c);
    SetWindowPos(control, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (c.visible) ShowWindow(control, SW_SHOWNA);
    window_.addControl(c, control);
    return true;
  }

  HWND make(DWORD exStyle, const wchar_t* className, const std::wstring& text, DWORD style,
            HWND parent, int id, ControlLook* look) {
    return CreateWindowExW(exStyle, className, text.c_str(), style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, look);
  }

  // Each tab shows the page's hint once the pointer has rested on it. The
  // tooltip has no owner: an owned topmost popup would keep Wine from
  // pinning the window itself above others. Tool rectangles follow the
  // layout (WindowLayout::apply).
  void makeTabHints() {
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                           WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr);
    if (tip_ == nullptr) return;
    SendMessageW(tip_, TTM_SETDELAYTIME, TTDT_INITIAL, description_.tooltipDelayMs);
    std::wstring hint = wideFromText(description_.pageHint);
    for (std::size_t i = 0; i < description_.pageTitles.size(); ++i) {
      TTTOOLINFOW tool{};
      tool.cbSize = sizeof tool;
      tool.uFlags = TTF_SUBCLASS;
      tool.hwnd = tabs_;
      tool.uId = i;
      tool.lpszText = hint.data();
      SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }

  HWND makeTabs(const std::wstring& text, DWORD style, HWND parent, int id) {
    // The tab control clips its pages and lies beneath the banner.
    tabs_ = make(WS_EX_CONTROLPARENT, WC_TABCONTROLW, text,
                 style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, parent, id,
                 nullptr);
    if (tabs_ == nullptr) return nullptr;
    int index = 0;
    for (const Text& title : description_.pageTitles) {
      std::wstring caption = wideFromText(title);
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(index++),
                   reinterpret_cast<LPARAM>(&item));
    }
    makeTabHints();
    for (std::size_t i = 0; i < description_.pageTitles.size(); ++i) {
      HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kTabPageClass, L"",
                                  WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, tabs_, nullptr,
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
  HWND tabs_ = nullptr;
  HWND tip_ = nullptr;
  std::vector<HWND> pages_;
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
