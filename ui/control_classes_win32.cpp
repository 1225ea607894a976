#include "ui/control_classes_win32.h"

#include <algorithm>
#include <memory>
#include <string>

namespace ravelko {
namespace {

ControlLook* lookOf(HWND window) {
  return reinterpret_cast<ControlLook*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Control events go to the top-level window, whatever container holds the
// control, so that one table there knows every control by its ID.
void notifyTop(HWND control, WORD code) {
  HWND top = GetAncestor(control, GA_ROOT);
  const WPARAM wParam = MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code);
  SendMessageW(top, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(control));
}

std::wstring captionOf(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// What lies beneath a transparent control, drawn into dc (the control's
// own size): the container's background, then every visible sibling below
// it in the stack, bottom first, each printing itself. Drawn afresh at each
// paint, so the order in which Windows paints siblings does not matter.
void paintBeneath(HWND window, HDC dc) {
  HWND parent = GetParent(window);
  RECT mine;
  GetWindowRect(window, &mine);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&mine), 2);
  POINT origin;
  SetViewportOrgEx(dc, -mine.left, -mine.top, &origin);
  SendMessageW(parent, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  for (HWND below = GetWindow(window, GW_HWNDLAST); below != nullptr && below != window;
       below = GetWindow(below, GW_HWNDPREV)) {
    RECT theirs;
    RECT overlap;
    GetWindowRect(below, &theirs);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&theirs), 2);
    if (!IsWindowVisible(below) || !IntersectRect(&overlap, &theirs, &mine)) continue;
    SetViewportOrgEx(dc, theirs.left - mine.left, theirs.top - mine.top, nullptr);
    SendMessageW(below, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | PRF_CHECKVISIBLE);
  }
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

void drawCaption(HWND window, HDC dc, const ControlLook& look, const RECT& area) {
  HGDIOBJ oldFont = SelectObject(dc, look.font != nullptr ? look.font : GetStockObject(DEFAULT_GUI_FONT));
  const std::wstring caption = captionOf(window);
  SetBkMode(dc, TRANSPARENT);
  RECT box = area;
  if (look.transparent) {
    // Its own colour, one line centred vertically, never clipped.
    SetTextColor(dc, look.textColour);
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
  } else {
    // Black words wrapped from the top left.
    SetTextColor(dc, RGB(0, 0, 0));
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &box,
              DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  }
  SelectObject(dc, oldFont);
}

void paintLabel(HWND window, HDC dc, const ControlLook& look) {
  RECT area;
  GetClientRect(window, &area);
  if (!look.transparent) {
    // The background in the default colour as the container gives it (a
    // skin may answer).
    auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(window), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(window)));
    FillRect(dc, &area, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
    drawCaption(window, dc, look, area);
    return;
  }
  // Composed off screen, then shown in one piece.
  HDC buffer = CreateCompatibleDC(dc);
  HBITMAP pixels = CreateCompatibleBitmap(dc, std::max(1L, area.right), std::max(1L, area.bottom));
  HGDIOBJ old = SelectObject(buffer, pixels);
  paintBeneath(window, buffer);
  drawCaption(window, buffer, look, area);
  BitBlt(dc, 0, 0, area.right, area.bottom, buffer, 0, 0, SRCCOPY);
  SelectObject(buffer, old);
  DeleteObject(pixels);
  DeleteDC(buffer);
}

void paintPicture(HWND window, HDC dc, const ControlLook& look) {
  RECT area;
  GetClientRect(window, &area);
  BITMAP size{};
  if (look.picture == nullptr || GetObjectW(look.picture, sizeof size, &size) == 0) {
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, look.picture);
  // The picture fills the box; on a scaled screen it is stretched smoothly.
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, 0, 0, area.right, area.bottom, source, 0, 0, size.bmWidth, size.bmHeight, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
}

void paintControl(HWND window, HDC dc) {
  const ControlLook* look = lookOf(window);
  if (look == nullptr) return;
  if (look->isPicture) {
    paintPicture(window, dc, *look);
  } else {
    paintLabel(window, dc, *look);
  }
}

LRESULT CALLBACK controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const auto* given = static_cast<const ControlLook*>(create->lpCreateParams);
      auto look = std::make_unique<ControlLook>(given != nullptr ? *given : ControlLook{});
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(look.release()));
      break;
    }
    case WM_NCDESTROY:
      delete lookOf(window);
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    case WM_SETFONT:
      if (ControlLook* look = lookOf(window)) look->font = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT: {
      const ControlLook* look = lookOf(window);
      return reinterpret_cast<LRESULT>(look != nullptr ? look->font : nullptr);
    }
    case WM_ERASEBKGND:
      return 1;  // painted whole in WM_PAINT, or not at all where transparent
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      paintControl(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      paintControl(window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SETCURSOR:
      if (const ControlLook* look = lookOf(window); look != nullptr && look->pointingHand &&
                                                    LOWORD(lParam) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
      notifyTop(window, kNotifyLeftPressed);
      return 0;
    case WM_LBUTTONUP:
      // Sent to the window under the pointer: a release over the control.
      notifyTop(window, kNotifyLeftReleased);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A page holds its controls in the tab control; what they tell their parent
// goes on to the top-level window (a right-click naming the control it was
// on, which the tab control would otherwise replace by itself), and its
// background is the colour the
// top-level window gives dialogs (a skin may answer).
LRESULT CALLBACK pageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_DRAWITEM:
    case WM_CONTEXTMENU:
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetAncestor(window, GA_ROOT),
                                                         WM_CTLCOLORDLG, wParam,
                                                         reinterpret_cast<LPARAM>(window)));
      RECT area;
      GetClientRect(window, &area);
      FillRect(dc, &area, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace

bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                         HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool registerControlClasses(HINSTANCE instance) {
  return registerWindowClass(instance, kLabelClass, controlProc) &&
         registerWindowClass(instance, kPictureClass, controlProc) &&
         registerWindowClass(instance, kTabPageClass, pageProc);
}

}  // namespace ravelko
