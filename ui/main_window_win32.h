// The program's one window on Windows: holds its controls by name, hands
// each control event to the handler bound to it and can be pinned above
// other windows. Built hidden by buildMainWindow(); GUI thread only.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text.h"
#include "ui/window_description.h"
#include "ui/window_layout_win32.h"

namespace ravelko {

class MainWindow {
 public:
  using Handler = std::function<void()>;

  // The top-level window, hidden, with no controls yet; places and sizes
  // are the description's pixels at 96 dots per inch, scaled to dpi.
  MainWindow(const WindowDescription& description, HINSTANCE instance, UINT dpi);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  HWND handle() const { return window_; }
  bool created() const { return window_ != nullptr; }

  // The control of that name, or null (also for the dialog component).
  HWND control(const Text& name) const;

  // Binds the handler of one control event. Returns false, binding nothing,
  // when the description gives that control no such event.
  bool bind(const Text& name, ControlEvent event, Handler handler);
  // Runs the handler bound to the event, if any.
  void dispatch(const Text& name, ControlEvent event);

  // Pins the window above all others (true) or returns it to the normal
  // band (false): neither moved, resized nor activated.
  void setAlwaysOnTop(bool on);
  bool isAlwaysOnTop() const { return alwaysOnTop_; }

  // Shows the window for the first time, its outer frame centred on the
  // primary screen.
  void showCentred();

  // Receives the right-click menu's requests from anywhere in the window:
  // the control under the pointer (or the window) and the screen point.
  using MenuHandler = std::function<void(HWND under, POINT at)>;
  void onContextMenu(MenuHandler handler) { menuHandler_ = std::move(handler); }
  // Answers WM_COPYDATA from the window sender; the result is the message's.
  using CopyDataHandler = std::function<LRESULT(HWND sender, const COPYDATASTRUCT& data)>;
  void onCopyData(CopyDataHandler handler) { copyDataHandler_ = std::move(handler); }
  // Receives the ids of the window's keys (RegisterHotKey) as they are pressed.
  void onHotkey(std::function<void(int id)> handler) { hotkeyHandler_ = std::move(handler); }

  // Receives files dropped on the window from a file manager: the control
  // under the drop (or the window) and the files' paths in UTF-8.
  using DropHandler = std::function<void(HWND under, const std::vector<std::string>& files)>;
  void onDropFiles(DropHandler handler);
  // While busy, the pointer over the window shows that work goes on behind
  // it; the window still takes every click. Calls nest.
  void setBusy(bool busy);

  // Runs job on the GUI thread, from its message loop; callable from any
  // thread. A job posted when the window is gone is dropped.
  void post(std::function<void()> job) const;

  // Scales a length of the description to the window's screen.
  int scaled(int pixels) const { return layout_.scaled(pixels); }
  // Where the controls stand; the builder fills it in.
  WindowLayout& layout() { return layout_; }

  // Used by the builder: the ID the next control is created with, then the
  // control itself (window may be null for a component that is no window).
  int nextControlId() const { return kFirstControlId + static_cast<int>(byId_.size()); }
  void addControl(const ControlDescription& description, HWND window);
  // Keeps a GDI object (font, bitmap) until the window is gone.
  void keep(HGDIOBJ object) { kept_.push_back(object); }
  // The tab control's pages, shown one at a time, page 1 first, and its
  // tabs' tooltip, which has no owner and goes with the window.
  void setPages(HWND tabs, std::vector<HWND> pages, HWND tabTip);
  void showPage(int index);

 private:
  static constexpr int kFirstControlId = 1000;
  struct Control {
    Text name;
    HWND window;
    ControlKind kind;
    unsigned events;
    COLORREF textColour;
    COLORREF backColour;
    HBRUSH backBrush;
  };

  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void onCommand(int id, WORD code);
  LRESULT onControlColour(HDC dc, HWND control, LRESULT fallback);
  LRESULT onNotify(NMHDR* header);
  void onDrop(HDROP drop);
  bool showBusyCursor();

  // Read by post() from any thread while the GUI thread may end the window.
  std::atomic<HWND> window_{nullptr};
  WindowLayout layout_;
  int outerWidth_;
  int outerHeight_;
  bool alwaysOnTop_ = false;
  std::vector<Control> byId_;  // index: ID - kFirstControlId
  std::map<Text, std::size_t> byName_;
  std::map<std::pair<Text, unsigned>, Handler> handlers_;
  std::vector<HGDIOBJ> kept_;
  MenuHandler menuHandler_;
  std::function<void(int id)> hotkeyHandler_;
  CopyDataHandler copyDataHandler_;
  DropHandler dropHandler_;
  int busy_ = 0;
  HWND tabs_ = nullptr;
  std::vector<HWND> pages_;
  HWND tabTip_ = nullptr;
};

}  // namespace ravelko
