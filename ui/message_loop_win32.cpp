#include "ui/message_loop_win32.h"

namespace ravelko {
namespace {

bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

bool within(HWND window, HWND target) { return target == window || IsChild(window, target); }

}  // namespace

int runMessageLoop(HWND window) {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);
    if (got == -1) return -1;
    const bool keyDown = message.message == WM_KEYDOWN;
    if (keyDown && message.wParam == VK_ESCAPE && within(window, message.hwnd) &&
        !held(VK_CONTROL) && !held(VK_SHIFT) && !held(VK_MENU)) {
      PostMessageW(window, WM_CLOSE, 0, 0);
      continue;
    }
    // The dialog manager moves the focus on Tab; Esc and Enter stay out of
    // its reach, since it would turn them into commands of its own.
    const bool keptFromDialog = (message.message == WM_KEYDOWN || message.message == WM_CHAR) &&
                                (message.wParam == VK_ESCAPE || message.wParam == VK_RETURN);
    if (!keptFromDialog && IsWindow(window) && IsDialogMessageW(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace ravelko
