// A small dialog of the program's own on Windows (a caption to type, a key
// to press): a popup window centred on its owner, with labels, an edit box
// and buttons laid out by the caller in pixels at 96 dots per inch, scaled
// to the owner's screen.
//
// run() keeps the owner from taking input until end() is called; every
// other message of the thread (the board's keys, commands from another
// process, results posted by workers) goes on being dispatched meanwhile, so
// the board keeps sounding under an open dialog. GUI thread only.
#pragma once

#include <windows.h>

#include <string>

namespace ravelko {

class ModalDialog {
 public:
  // clientWidth and clientHeight: the inside of the dialog at 96 dpi.
  ModalDialog(HWND owner, const std::wstring& title, int clientWidth, int clientHeight);
  virtual ~ModalDialog();
  ModalDialog(const ModalDialog&) = delete;
  ModalDialog& operator=(const ModalDialog&) = delete;

  HWND handle() const { return window_; }

  // Controls at 96-dpi places inside the dialog. A button of id IDOK is the
  // default one (Return), IDCANCEL the one Esc presses, when dialogKeys.
  HWND addLabel(const std::wstring& text, int x, int y, int width, int height);
  HWND addEdit(const std::wstring& text, int id, int x, int y, int width, int height);
  HWND addButton(const std::wstring& text, int id, int x, int y, int width, int height);

  // Shows the dialog and returns once end() was called or the dialog was
  // closed. dialogKeys: Tab, Return and Esc move between the controls and
  // press the buttons, as in any dialog; without it every key reaches
  // onKey, which the dialog then sees with the focus on itself.
  void run(bool dialogKeys);
  void end() { ended_ = true; }

 protected:
  // A button was pressed (or Return/Esc with dialogKeys; closing the window
  // is IDCANCEL).
  virtual void onCommand(int id) = 0;
  // A key went down while the dialog itself had the focus; true: taken.
  virtual bool onKey(UINT /*message*/, WPARAM /*key*/, LPARAM /*flags*/) { return false; }

 private:
  static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND addControl(const wchar_t* kind, const std::wstring& text, DWORD style, int id, int x, int y,
                  int width, int height);
  int scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), 96); }

  HWND owner_;
  HWND window_ = nullptr;
  HFONT font_ = nullptr;
  UINT dpi_ = 96;
  bool ended_ = false;
};

}  // namespace ravelko
