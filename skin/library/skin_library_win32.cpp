// SkinH_EL.dll for Windows: gives the calling thread's windows a skin's look
// natively. The top-level windows paint their background in the skin's
// window fill and answer their labels' and pages' colour questions with it;
// every push button is painted by the library in the skin's button fills,
// border and text colour. The list box and the controls that set their own
// colours keep them.
//
// The host unloads this library after its windows are gone; should any
// still be subclassed then, unloading gives each its own procedure back
// first, so no window ever calls into an unloaded library.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "skin/library/she_reader.h"
#include "skin/library/skin_library_abi.h"
#include "skin/library/skin_look.h"

namespace {

using ravelko::she::Colour;
using ravelko::she::Direction;
using ravelko::she::Fill;
using ravelko::she::Property;
using ravelko::she::Skin;

constexpr const wchar_t* kOriginalProc = L"RavelkoSkinOriginalProc";
// The button's "pointer over it" state bit, as BM_GETSTATE reports it.
constexpr LRESULT kButtonHot = 0x0200;

COLORREF colourRef(Colour colour) {
  return RGB((colour.argb >> 16) & 0xFF, (colour.argb >> 8) & 0xFF, colour.argb & 0xFF);
}

// What the library keeps of a skin: values and the brushes made from them.
struct Look {
  explicit Look(const Skin& s)
      : skin(s),
        windowBrush(CreateSolidBrush(
            colourRef(ravelko::she::representativeColour(s.fill(Property::WindowFill))))),
        windowText(colourRef(s.colour(Property::WindowText))) {}
  ~Look() { DeleteObject(windowBrush); }
  Look(const Look&) = delete;
  Look& operator=(const Look&) = delete;

  Skin skin;
  HBRUSH windowBrush;
  COLORREF windowText;
};

std::unique_ptr<Look> g_look;
std::vector<HWND> g_skinned;  // windows whose procedure is ours

COLORREF blend(Colour a, Colour b, int step, int steps) {
  auto channel = [&](int shift) {
    const int from = static_cast<int>((a.argb >> shift) & 0xFF);
    const int to = static_cast<int>((b.argb >> shift) & 0xFF);
    return static_cast<BYTE>(from + (to - from) * step / std::max(1, steps));
  };
  return RGB(channel(16), channel(8), channel(0));
}

// The colour of the fill at position 0..255 along it.
COLORREF colourAt(const Fill& fill, int position) {
  const auto& stops = fill.stops;
  if (stops.size() == 1 || position <= stops.front().position) return colourRef(stops.front().colour);
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (position <= stops[i].position) {
      return blend(stops[i - 1].colour, stops[i].colour, position - stops[i - 1].position,
                   stops[i].position - stops[i - 1].position);
    }
  }
  return colourRef(stops.back().colour);
}

void paintFill(HDC dc, const RECT& area, const Fill& fill) {
  if (fill.direction == Direction::Flat || fill.stops.size() == 1) {
    HBRUSH brush = CreateSolidBrush(colourRef(fill.stops.front().colour));
    FillRect(dc, &area, brush);
    DeleteObject(brush);
    return;
  }
  const bool vertical = fill.direction == Direction::Vertical;
  const int length = vertical ? area.bottom - area.top : area.right - area.left;
  for (int i = 0; i < length; ++i) {
    RECT band = area;
    if (vertical) {
      band.top = area.top + i;
      band.bottom = band.top + 1;
    } else {
      band.left = area.left + i;
      band.right = band.left + 1;
    }
    HBRUSH brush = CreateSolidBrush(colourAt(fill, length > 1 ? i * 255 / (length - 1) : 0));
    FillRect(dc, &band, brush);
    DeleteObject(brush);
  }
}

LRESULT callOriginal(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProc));
  return original != nullptr ? CallWindowProcW(original, window, message, wParam, lParam)
                             : DefWindowProcW(window, message, wParam, lParam);
}

void restore(HWND window) {
  auto original = reinterpret_cast<WNDPROC>(GetPropW(window, kOriginalProc));
  if (original == nullptr) return;
  SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  RemovePropW(window, kOriginalProc);
  std::erase(g_skinned, window);
}

std::wstring captionOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

void paintButton(HWND button, HDC dc, const Skin& s) {
  RECT area;
  GetClientRect(button, &area);
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool pressed = (state & BST_PUSHED) != 0;
  const bool hot = (state & kButtonHot) != 0;
  const bool focused = GetFocus() == button;
  paintFill(dc, area, s.fill(pressed ? Property::ButtonPressedFill
                              : hot  ? Property::ButtonHoverFill
                                     : Property::ButtonFill));
  const Colour edge = s.colour(focused ? Property::ButtonFocusBorder
                               : hot   ? Property::ButtonHoverBorder
                                       : Property::ButtonBorder);
  HBRUSH edgeBrush = CreateSolidBrush(colourRef(edge));
  RECT frame = area;
  for (int i = 0; i < std::max<int>(1, s.length(Property::ButtonBorderWidth)); ++i) {
    FrameRect(dc, &frame, edgeBrush);
    InflateRect(&frame, -1, -1);
  }
  DeleteObject(edgeBrush);

  // The caption wraps and stands centred both ways, as the button's own does.
  const std::wstring caption = captionOf(button);
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = IsWindowEnabled(button) != FALSE;
  SetTextColor(dc, !enabled ? GetSysColor(COLOR_GRAYTEXT)
                   : pressed ? colourRef(s.colour(Property::ButtonPressedText))
                             : colourRef(s.colour(Property::ButtonText)));
  RECT text = frame;
  RECT measured = frame;
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &measured, format | DT_CALCRECT);
  const int spare = (text.bottom - text.top) - (measured.bottom - measured.top);
  if (spare > 0) text.top += spare / 2;
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &text, format);
  SelectObject(dc, oldFont);
}

// Messages after which a button has drawn itself in its own look.
bool changesButtonLook(UINT message) {
  switch (message) {
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_CAPTURECHANGED:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_UPDATEUISTATE:
      return true;
    default:
      return false;
  }
}

LRESULT CALLBACK buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_look) return callOriginal(window, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      paintButton(window, dc, g_look->skin);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_NCDESTROY: {
      LRESULT result = callOriginal(window, message, wParam, lParam);
      restore(window);
      return result;
    }
    default:
      break;
  }
  // The button may have drawn itself while handling the message: draw it
  // over at once. IsWindow: a click may have closed the window.
  LRESULT result = callOriginal(window, message, wParam, lParam);
  if (changesButtonLook(message) && IsWindow(window)) {
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  return result;
}

LRESULT CALLBACK topProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!g_look) return callOriginal(window, message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND: {
      RECT area;
      GetClientRect(window, &area);
      paintFill(reinterpret_cast<HDC>(wParam), area, g_look->skin.fill(Property::WindowFill));
      return 1;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The program answers for the controls with colours of their own.
      const LRESULT plain = DefWindowProcW(window, message, wParam, lParam);
      const LRESULT own = callOriginal(window, message, wParam, lParam);
      if (own != plain) return own;
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, g_look->windowText);
      SetBkColor(dc, colourRef(ravelko::she::representativeColour(
                         g_look->skin.fill(Property::WindowFill))));
      return reinterpret_cast<LRESULT>(g_look->windowBrush);
    }
    case WM_NCDESTROY: {
      LRESULT result = callOriginal(window, message, wParam, lParam);
      restore(window);
      return result;
    }
    default:
      return callOriginal(window, message, wParam, lParam);
  }
}

void subclass(HWND window, WNDPROC procedure) {
  if (GetPropW(window, kOriginalProc) != nullptr) return;  // skinned already
  auto original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
  SetPropW(window, kOriginalProc, reinterpret_cast<HANDLE>(original));
  g_skinned.push_back(window);
}

BOOL CALLBACK skinChild(HWND child, LPARAM) {
  wchar_t className[16] = {};
  GetClassNameW(child, className, 16);
  const LONG_PTR kind = GetWindowLongPtrW(child, GWL_STYLE) & BS_TYPEMASK;
  if (lstrcmpiW(className, L"Button") == 0 && (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON)) {
    subclass(child, buttonProc);
  }
  return TRUE;
}

BOOL CALLBACK skinTopLevel(HWND window, LPARAM) {
  // The program's own windows, not the popups and helpers of the thread
  // (tooltips, the input method's window).
  if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) return TRUE;
  subclass(window, topProc);
  EnumChildWindows(window, skinChild, 0);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) int SkinH_AttachRes(const unsigned char* data, int size,
                                                     const char* /*text*/, int /*reserved1*/,
                                                     int /*reserved2*/, int /*reserved3*/) {
  if (size < 0 || (data == nullptr && size != 0)) return SKINH_E_ARGUMENT;
  if (data == nullptr) return SKINH_OK;  // no skin: the default look stays
  Skin skin;
  const int result = ravelko::she::readSkin(data, static_cast<std::size_t>(size), skin);
  if (result != SKINH_OK) return result;
  g_look = std::make_unique<Look>(skin);
  EnumThreadWindows(GetCurrentThreadId(), skinTopLevel, 0);
  return SKINH_OK;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID processEnding) {
  // At FreeLibrary (not at process end, when windows are past caring),
  // every window gets its own procedure back before the code goes.
  if (reason == DLL_PROCESS_DETACH && processEnding == nullptr) {
    while (!g_skinned.empty()) restore(g_skinned.back());
    g_look.reset();
  }
  return TRUE;
}
