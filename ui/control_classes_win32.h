// The window classes of the control kinds Windows has no class for: the
// self-drawn label, the transparent label, the picture box and the page of
// the tab control. Their mouse events reach the top-level window as
// WM_COMMAND with the notification codes below, as a BUTTON's clicks do.
#pragma once

#include <windows.h>

namespace ravelko {

inline constexpr const wchar_t* kLabelClass = L"RavelkoLabel";
inline constexpr const wchar_t* kPictureClass = L"RavelkoPicture";
inline constexpr const wchar_t* kTabPageClass = L"RavelkoTabPage";

// WM_COMMAND notification codes of the classes above (HIWORD of wParam).
inline constexpr WORD kNotifyLeftPressed = 0x8001;
inline constexpr WORD kNotifyLeftReleased = 0x8002;

// How a label or picture looks; handed to CreateWindowExW as lpParam, copied.
struct ControlLook {
  COLORREF textColour = 0;
  bool transparent = false;   // label: paints its caption only
  bool pointingHand = false;  // the pointer over the control
  bool isPicture = false;     // a picture box, else a label
  HBITMAP picture = nullptr;  // picture box: drawn to fill it; not owned
  HFONT font = nullptr;       // kept from WM_SETFONT; not owned
};

// Registers the classes once per process. False when Windows refused.
bool registerControlClasses(HINSTANCE instance);

// Registers one window class of the program's own (the arrow pointer;
// background: the brush that fills it, or none); true also when it was
// registered before.
bool registerWindowClass(HINSTANCE instance, const wchar_t* name, WNDPROC procedure,
                         HBRUSH background = nullptr);

}  // namespace ravelko
