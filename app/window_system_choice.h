// Which of Qt's window-system plug-ins the program runs on, decided before
// the QApplication exists. On a Wayland desktop a native window cannot keep
// itself above others, so 置顶 would do nothing there; the desktop's X server
// (XWayland) lets it, so the program goes through that when it is there.
#pragma once

#include <functional>
#include <string>

namespace ravelko {

// The variables that decide it; a null pointer is an unset variable.
struct SessionVariables {
  const char* qpaPlatform;     // QT_QPA_PLATFORM
  const char* waylandDisplay;  // WAYLAND_DISPLAY
  const char* sessionType;     // XDG_SESSION_TYPE
  const char* display;         // DISPLAY
};

// "xcb" on a Wayland session whose DISPLAY names an X server that answers
// (isReachable is asked only then); empty to leave the choice to Qt. A
// platform the user chose always stands.
std::string chosenWindowSystem(const SessionVariables& session,
                               const std::function<bool(const char* display)>& isReachable);

// True when DISPLAY names an X server on this machine whose socket takes a
// connection. Never waits: XWayland is always local, so a display on another
// host counts as absent rather than costing a network round trip.
bool isLocalXServerReachable(const char* display);

// Reads the variables and sets QT_QPA_PLATFORM in this process's
// environment when the choice is ours to make.
// REQUIRES: no QGuiApplication exists yet.
void chooseWindowSystem();

}  // namespace ravelko
