/*
 * Builds a small modal popup owned by another window, adds child controls given in 96-dpi units
 * scaled to the owner's dpi, and runs its own message loop until end() or the window's
 * destruction. The constructor passes this to CreateWindowExW so windowProc can find the object;
 * the add calls then create controls, and run() disables the owner, pumps messages and restores
 * it. Commands and keys reach the derived class through onCommand and onKey. If the class cannot
 * be registered, window_ stays null and every later call returns at once.
 */
#include "ui/modal_dialog_win32.h"

#include "ui/control_classes_win32.h"

namespace ravelko {
namespace {

constexpr const wchar_t* kDialogClass = L"RavelkoDialog";
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

// The system's default GUI font at the owner's scale.
HFONT dialogFont(UINT dpi) {
  LOGFONTW font{};
  GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  const int system = static_cast<int>(GetDpiForSystem());
  // Rescales the stock font's height from the system dpi to the owner's: a height of -12 at a
  // system dpi of 96 becomes -18 for an owner at 144. A system dpi of zero leaves the height as it
  // is.
  if (system > 0) font.lfHeight = MulDiv(font.lfHeight, static_cast<int>(dpi), system);
  return CreateFontIndirectW(&font);
}

}  // namespace

ModalDialog::ModalDialog(HWND owner, const std::wstring& title, int clientWidth, int clientHeight)
    : owner_(owner) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (!registerWindowClass(instance, kDialogClass, windowProc,
                           reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    // Without the class no window is made, so addControl returns null and run() returns at once.
    return;
  }
  if (owner_ != nullptr) dpi_ = GetDpiForWindow(owner_);
  // Without an owner, or when the owner reports 0, the dialog is laid out at 96 dpi.
  if (dpi_ == 0) dpi_ = 96;
  font_ = dialogFont(dpi_);
  RECT frame{0, 0, scaled(clientWidth), scaled(clientHeight)};
  // Grows the client rectangle to the outer frame at the dialog's dpi, so the caller's sizes are
  // the inside of the dialog.
  AdjustWindowRectExForDpi(&frame, kDialogStyle, FALSE, WS_EX_DLGMODALFRAME, dpi_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Centred on the owner; on the screen when there is none.
  RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (owner_ != nullptr) GetWindowRect(owner_, &around);
  // For an owner spanning 100 to 900 and a dialog 300 wide, left is 100 + (800 - 300) / 2 = 350.
  const int left = around.left + (around.right - around.left - width) / 2;
  const int top = around.top + (around.bottom - around.top - height) / 2;
  // this goes in as the creation parameter, which windowProc stores on WM_NCCREATE.
  window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kDialogClass, title.c_str(),
                            kDialogStyle, left, top, width, height, owner_, nullptr, instance, this);
}

ModalDialog::~ModalDialog() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  // The font is deleted only after the window and its controls are gone, since each control was
  // given it by WM_SETFONT.
  if (font_ != nullptr) DeleteObject(font_);
}

HWND ModalDialog::addControl(const wchar_t* kind, const std::wstring& text, DWORD style, int id,
                             int x, int y, int width, int height) {
  if (window_ == nullptr) return nullptr;
  HWND control = CreateWindowExW(0, kind, text.c_str(), WS_CHILD | WS_VISIBLE | style, scaled(x),
                                 scaled(y), scaled(width), scaled(height), window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
  // The controls share the dialog's one font; the dialog keeps ownership of it.
  if (control != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return control;
}

HWND ModalDialog::addLabel(const std::wstring& text, int x, int y, int width, int height) {
  return addControl(L"STATIC", text, SS_LEFT | SS_NOPREFIX, 0, x, y, width, height);
}

HWND ModalDialog::addEdit(const std::wstring& text, int id, int x, int y, int width, int height) {
  HWND edit = addControl(L"EDIT", text, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, id, x, y, width,
                         height);
  // Replaces the edit box's extended style with the sunken client edge.
  if (edit != nullptr) SetWindowLongPtrW(edit, GWL_EXSTYLE, WS_EX_CLIENTEDGE);
  return edit;
}

HWND ModalDialog::addButton(const std::wstring& text, int id, int x, int y, int width, int height) {
  return addControl(L"BUTTON", text, WS_TABSTOP | (id == IDOK ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), id,
                    x, y, width, height);
}

void ModalDialog::run(bool dialogKeys) {
  if (window_ == nullptr) return;
  // Only an owner that was enabled on entry is disabled and later enabled again, so an owner
  // already disabled stays as it was.
  const bool ownerEnabled = owner_ != nullptr && IsWindowEnabled(owner_);
  if (ownerEnabled) EnableWindow(owner_, FALSE);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // Without dialog keys the dialog itself takes the focus, so keys reach windowProc and onKey;
  // with them the first tab-stop control gets it.
  if (!dialogKeys) SetFocus(window_);
  else if (HWND first = GetNextDlgTabItem(window_, nullptr, FALSE)) SetFocus(first);
  MSG message;
  bool quit = false;
  WPARAM quitCode = 0;
  // The loop ends on end(), on the window's destruction (WM_NCDESTROY clears window_) or on a
  // GetMessageW error.
  while (!ended_ && IsWindow(window_)) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    // WM_QUIT is taken here, but its code is kept so it can be posted again after the loop.
    if (got == 0) {
      quit = true;
      quitCode = message.wParam;
      break;
    }
    if (got < 0) break;
    if (dialogKeys && IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // The owner takes input again before the dialog goes, so that Windows
  // hands it the activation rather than another program.
  if (ownerEnabled) EnableWindow(owner_, TRUE);
  if (IsWindow(window_)) ShowWindow(window_, SW_HIDE);
  if (owner_ != nullptr) SetActiveWindow(owner_);
  // The loop that ends the program is the outer one.
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

LRESULT CALLBACK ModalDialog::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<ModalDialog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages arriving before WM_NCCREATE find no object and get only the default handling.
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND:
      // Only button clicks and commands with no control handle reach onCommand; other
      // notifications, such as an edit box's changes, are dropped.
      if (HIWORD(wParam) == BN_CLICKED || lParam == 0) self->onCommand(LOWORD(wParam));
      return 0;
    case WM_CLOSE:
      // Closing does not destroy the window; onCommand decides what IDCANCEL does.
      self->onCommand(IDCANCEL);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (self->onKey(message, wParam, lParam)) return 0;
      break;
    case WM_SYSCHAR:
      // Alt with a letter is a key being recorded, not a menu to beep at.
      if (self->onKey(message, wParam, lParam)) return 0;
      break;
    case WM_NCDESTROY:
      // Clearing the pointer and window_ keeps later messages away from a gone object and makes
      // run() and the destructor skip the handle.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      self->window_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace ravelko
