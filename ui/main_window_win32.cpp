/*
 * Win32 form of the main window. windowProc ties a MainWindow to its HWND through GWLP_USERDATA at
 * WM_NCCREATE and passes each message on to handle. Controls are kept in byId_, where a control's
 * index is its command id minus kFirstControlId, and byName_ maps names to those indices.
 * onCommand turns control notifications into ControlEvents, and dispatch runs the bound handler.
 * post hands jobs to the window's thread through kRunJob. Drops, context menus, copy-data, hot
 * keys and tab selection changes each go to their own handler.
 */
#include "ui/main_window_win32.h"

#include <commctrl.h>
#include <shellapi.h>

#include <memory>

#include "ui/control_classes_win32.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

constexpr const wchar_t* kWindowClass = L"RavelkoMainWindow";
// lParam: a std::function<void()>* that the window runs and deletes.
constexpr UINT kRunJob = WM_APP + 1;
// A fixed dialog frame with the system menu, close and minimise boxes.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kWindowExStyle = WS_EX_CONTROLPARENT;

COLORREF colourRef(std::uint32_t bbggrr, int systemColour) {
  // 0x00BBGGRR is COLORREF's own layout.
  return bbggrr == kDefaultColour ? GetSysColor(systemColour) : static_cast<COLORREF>(bbggrr);
}

// A second registration in the same process counts as success.
bool registerMainWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = procedure;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour is given as a brush by its index plus one, as window classes require.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(instance, L"RAVELKO");
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, L"RAVELKO", IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  wc.lpszClassName = kWindowClass;
  return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// layout_ gets the DPI before any window exists. If either registration fails, no window is
// created. Passing this as lpParam lets windowProc attach the object during WM_NCCREATE.
MainWindow::MainWindow(const WindowDescription& description, HINSTANCE instance, UINT dpi)
    : layout_(description),
      outerWidth_(description.outerWidth),
      outerHeight_(description.outerHeight) {
  layout_.setDpi(dpi);
  if (!registerMainWindowClass(instance, windowProc) || !registerControlClasses(instance)) return;
  // The stored place is replaced by centring when the window is shown.
  window_ = CreateWindowExW(kWindowExStyle, kWindowClass, wideFromText(description.title).c_str(),
                            kWindowStyle, scaled(description.storedX), scaled(description.storedY),
                            scaled(outerWidth_), scaled(outerHeight_), nullptr, nullptr, instance,
                            this);
}

// Destroying the window here still runs WM_DESTROY and WM_NCDESTROY through handle while the
// object is whole. Because WM_DESTROY clears tabTip_, the tooltip is destroyed here only if that
// has not happened.
MainWindow::~MainWindow() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  if (tabTip_ != nullptr && IsWindow(tabTip_)) DestroyWindow(tabTip_);
  for (Control& c : byId_) {
    if (c.backBrush != nullptr) DeleteObject(c.backBrush);
  }
  for (HGDIOBJ object : kept_) DeleteObject(object);
}

// The name leads to an index in byId_, and the index leads to the window.
HWND MainWindow::control(const Text& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : byId_[it->second].window;
}

// The new index is the size of byId_ before the push. Controls must therefore be added in
// command-id order from kFirstControlId for onCommand and onControlColour to find them. A repeated
// name points byName_ at the newest entry.
void MainWindow::addControl(const ControlDescription& d, HWND window) {
  HBRUSH brush = nullptr;
  // A brush is made only for a colour of its own; without one, onControlColour leaves the
  // control's default colours in place.
  if (d.backColour != kDefaultColour) brush = CreateSolidBrush(static_cast<COLORREF>(d.backColour));
  byName_[d.name] = byId_.size();
  // Default colours are resolved now to the window-text and button-face system colours.
  byId_.push_back({d.name, window, d.kind, d.events, colourRef(d.textColour, COLOR_WINDOWTEXT),
                   colourRef(d.backColour, COLOR_BTNFACE), brush});
}

// An event the control's description does not list is refused. Binding the same event again
// replaces the earlier handler.
bool MainWindow::bind(const Text& name, ControlEvent event, Handler handler) {
  auto it = byName_.find(name);
  if (it == byName_.end() || (byId_[it->second].events & event) == 0) return false;
  handlers_[{name, event}] = std::move(handler);
  return true;
}

// An empty handler is skipped, like a missing one.
void MainWindow::dispatch(const Text& name, ControlEvent event) {
  auto it = handlers_.find({name, event});
  if (it != handlers_.end() && it->second) it->second();
}

void MainWindow::post(std::function<void()> job) const {
  // Without a window PostMessageW would post to the calling thread, where
  // nothing would ever run the job.
  const HWND target = window_.load();
  auto* held = new std::function<void()>(std::move(job));
  // The job is deleted here when there is no window or the post fails. Otherwise the message owns
  // it until kRunJob runs it or WM_NCDESTROY drains it.
  if (target == nullptr || !PostMessageW(target, kRunJob, 0, reinterpret_cast<LPARAM>(held))) delete held;
}

void MainWindow::onDropFiles(DropHandler handler) {
  dropHandler_ = std::move(handler);
  // An empty handler stops the window from accepting dropped files.
  DragAcceptFiles(window_, dropHandler_ != nullptr);
}

void MainWindow::setBusy(bool busy) {
  // Calls nest: busy_ counts them and never goes below zero, so the busy pointer stays until every
  // setBusy(true) is matched.
  busy_ += busy ? 1 : -1;
  if (busy_ < 0) busy_ = 0;
  // The pointer changes now, not at its next move.
  POINT at{};
  GetCursorPos(&at);
  HWND under = WindowFromPoint(at);
  // The pointer is changed only over this window or one of its children. It shows the busy pointer
  // while the count is above zero, else the arrow.
  if (under != nullptr && (under == window_ || IsChild(window_, under)) && !showBusyCursor()) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
  }
}

// handle also calls this from WM_SETCURSOR, so the busy pointer survives pointer moves.
bool MainWindow::showBusyCursor() {
  if (busy_ == 0) return false;
  SetCursor(LoadCursorW(nullptr, IDC_APPSTARTING));
  return true;
}

void MainWindow::onDrop(HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);  // in the client area of this window
  // Asking for index 0xFFFFFFFF returns the number of files dropped.
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> files;
  for (UINT i = 0; i < count; ++i) {
    // The sizing call returns the length without the terminator, hence the +1; the resize to the
    // copied length drops the terminator again.
    std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    files.push_back(utf8FromWide(name));
  }
  // DragFinish frees the drop handle, so every query must come first.
  DragFinish(drop);
  // The deepest visible control under the point: a board button lies in a
  // tab page, which lies in the tab control's place.
  HWND under = window_;
  // Each pass maps the point into the current window and descends one level. The loop stops when
  // no child, or the window itself, is under the point.
  for (;;) {
    POINT inside = at;
    MapWindowPoints(window_, under, &inside, 1);
    HWND child = ChildWindowFromPointEx(under, inside, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (child == nullptr || child == under) break;
    under = child;
  }
  // When no control is under the point, the handler gets the main window itself.
  if (dropHandler_) dropHandler_(under, files);
}

void MainWindow::setAlwaysOnTop(bool on) {
  alwaysOnTop_ = on;
  // Only the z-order band changes; the flags keep the position and size and do not activate the
  // window.
  SetWindowPos(window_, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::showCentred() {
  const int width = scaled(outerWidth_);
  const int height = scaled(outerHeight_);
  // Division truncates, as the start-position rule says.
  const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  SetWindowPos(window_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(window_, SW_SHOW);
  UpdateWindow(window_);
}

void MainWindow::setPages(HWND tabs, std::vector<HWND> pages, HWND tabTip) {
  tabs_ = tabs;
  pages_ = std::move(pages);
  tabTip_ = tabTip;
  // The first page is shown and the rest hidden. From here the window destroys the tooltip on
  // WM_DESTROY.
  showPage(0);
}

void MainWindow::showPage(int index) {
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    // An index matching no page, such as TCM_GETCURSEL's -1 for no selection, hides every page.
    // SW_SHOWNA shows a page without activating it.
    ShowWindow(pages_[i], static_cast<int>(i) == index ? SW_SHOWNA : SW_HIDE);
  }
}

LRESULT CALLBACK MainWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // Creation hands the object over before any message that needs it.
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto* owner = static_cast<MainWindow*>(create->lpCreateParams);
    owner->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE, and after WM_NCDESTROY clears the user data, go to the default
  // procedure.
  if (self == nullptr || self->window_ != window) {
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->handle(message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Menu and accelerator commands carry a zero lParam and are ignored; only control
      // notifications go on.
      if (lParam != 0) onCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return onNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The default result is computed first so onControlColour can return it for controls it
      // leaves alone.
      return onControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam),
                             DefWindowProcW(window_, message, wParam, lParam));
    case WM_DPICHANGED: {
      // Windows proposes the frame for the new screen; the controls are laid
      // out afresh at its scale.
      layout_.setDpi(HIWORD(wParam));
      layout_.apply();
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CONTEXTMENU: {
      // The coordinates are signed shorts, since they can be negative on monitors left of or above
      // the primary one.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (at.x == -1 && at.y == -1) {
        // From the keyboard: under the window's top-left corner.
        at = {0, 0};
        ClientToScreen(window_, &at);
      }
      if (menuHandler_) menuHandler_(reinterpret_cast<HWND>(wParam), at);
      return 0;
    }
    case WM_COPYDATA:
      // Returning FALSE tells the sender that the data was not taken.
      if (!copyDataHandler_ || lParam == 0) return FALSE;
      return copyDataHandler_(reinterpret_cast<HWND>(wParam),
                              *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_DROPFILES:
      onDrop(reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_SETCURSOR:
      // Returning TRUE stops default processing, which would set the class arrow again.
      if (showBusyCursor()) return TRUE;
      return DefWindowProcW(window_, message, wParam, lParam);
    case WM_HOTKEY:
      if (hotkeyHandler_) hotkeyHandler_(static_cast<int>(wParam));
      return 0;
    case kRunJob: {
      // The unique_ptr frees the job whether or not it holds a callable.
      std::unique_ptr<std::function<void()>> job(reinterpret_cast<std::function<void()>*>(lParam));
      if (job && *job) (*job)();
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      if (tabTip_ != nullptr) DestroyWindow(tabTip_);
      tabTip_ = nullptr;
      // Destroying the main window ends the thread's message loop.
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND gone = window_;
      // Clearing the user data first sends every later message straight to DefWindowProcW through
      // windowProc.
      SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      window_ = nullptr;
      // Jobs posted before the window went are dropped, not leaked; a post
      // racing with this finds no window or fails, and drops its own.
      // Wine hands out a pending WM_QUIT whatever the filter: it goes back.
      MSG queued;
      while (PeekMessageW(&queued, gone, kRunJob, kRunJob, PM_REMOVE)) {
        if (queued.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(queued.wParam));
          break;
        }
        delete reinterpret_cast<std::function<void()>*>(queued.lParam);
      }
      return DefWindowProcW(gone, message, wParam, lParam);
    }
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void MainWindow::onCommand(int id, WORD code) {
  const int index = id - kFirstControlId;
  // Command ids outside the recorded controls are ignored.
  if (index < 0 || index >= static_cast<int>(byId_.size())) return;
  const Control& c = byId_[static_cast<std::size_t>(index)];
  ControlEvent event = kNoEvent;
  // Each kind reacts only to its own notification codes; common dialogs and tab controls raise no
  // events here.
  switch (c.kind) {
    case ControlKind::Button:
      if (code == BN_CLICKED) event = kClicked;
      break;
    case ControlKind::ListBox:
      if (code == LBN_DBLCLK) event = kDoubleClicked;
      break;
    case ControlKind::Label:
    case ControlKind::TransparentLabel:
    case ControlKind::PictureBox:
      if (code == kNotifyLeftPressed) event = kLeftPressed;
      if (code == kNotifyLeftReleased) event = kLeftReleased;
      break;
    case ControlKind::CommonDialog:
    case ControlKind::TabControl:
      break;
  }
  if (event != kNoEvent) dispatch(c.name, event);
}

LRESULT MainWindow::onControlColour(HDC dc, HWND control, LRESULT fallback) {
  // The id and window must both match a recorded control that has its own brush. Otherwise the
  // default colours stand.
  const int index = GetDlgCtrlID(control) - kFirstControlId;
  if (index < 0 || index >= static_cast<int>(byId_.size())) return fallback;
  const Control& c = byId_[static_cast<std::size_t>(index)];
  if (c.window != control || c.backBrush == nullptr) return fallback;
  // The list keeps its own colours whatever look the rest wears.
  SetTextColor(dc, c.textColour);
  SetBkColor(dc, c.backColour);
  return reinterpret_cast<LRESULT>(c.backBrush);
}

LRESULT MainWindow::onNotify(NMHDR* header) {
  if (header == nullptr) return 0;
  // Only a selection change from the recorded tab control switches pages.
  if (header->code == TCN_SELCHANGE && header->hwndFrom == tabs_) {
    showPage(static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0)));
  }
  return 0;
}

}  // namespace ravelko
