/*
 * The Windows form of the hotkey dialog. A ModalDialog subclass lays out the current key, the
 * prompt, an optional note and two buttons. It turns each key going down into board.ini text
 * through recordedKey and keeps the outcome in a HotkeyAnswer. askHotkey builds the dialog, runs
 * it and returns that answer, which stays kCancelled unless the clear button or a recorded key
 * changed it.
 */
#include "effects/hotkey_dialog_win32.h"

#include "platform/wide_text.h"
#include "ui/modal_dialog_win32.h"

namespace ravelko {
namespace {

constexpr int kClear = 101;
const std::wstring kAsk = L"请按下新的快捷键（带 Ctrl、Alt 或 Win，或单独一个功能键 F1–F12）。";

bool isModifierKey(UINT key) {
  switch (key) {
    case VK_SHIFT: case VK_LSHIFT: case VK_RSHIFT:
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL:
    case VK_MENU: case VK_LMENU: case VK_RMENU:
    case VK_LWIN: case VK_RWIN:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// The high bit of GetKeyState is set while the key is down, as of the key message being handled.
bool held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

UINT heldModifiers() {
  UINT modifiers = 0;
  if (held(VK_CONTROL)) modifiers |= MOD_CONTROL;
  if (held(VK_MENU)) modifiers |= MOD_ALT;
  if (held(VK_SHIFT)) modifiers |= MOD_SHIFT;
  // Either Windows key counts as Win.
  if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= MOD_WIN;
  return modifiers;
}

class HotkeyDialog : public ModalDialog {
 public:
  HotkeyDialog(HWND owner, const std::wstring& caption, const std::optional<std::string>& current,
               const std::wstring& note)
      : ModalDialog(owner, L"快捷键 - " + caption, 340, note.empty() ? 132 : 184) {
    addLabel(current ? L"现在的快捷键：" + wideFromUtf8(*current) : L"现在没有快捷键。", 12, 12, 316, 20);
    prompt_ = addLabel(kAsk, 12, 38, 316, 44);
    int y = 90;
    if (!note.empty()) {
      addLabel(note, 12, y, 316, 48);
      y += 52;
    }
    // Every key goes to the recording: the buttons take the mouse only.
    for (HWND button : {addButton(L"清除", kClear, 164, y, 78, 26), addButton(L"取消", IDCANCEL, 250, y, 78, 26)}) {
      // Without the tab stop, Tab cannot move the focus onto a button.
      if (button != nullptr) SetWindowLongPtrW(button, GWL_STYLE, GetWindowLongPtrW(button, GWL_STYLE) & ~WS_TABSTOP);
    }
  }

  const HotkeyAnswer& answer() const { return answer_; }

 private:
  void onCommand(int id) override {
    if (id == kClear) answer_.kind = HotkeyAnswer::Kind::kCleared;
    // Cancel ends with the answer untouched, so the caller sees kCancelled.
    if (id == kClear || id == IDCANCEL) end();
    // A click leaves the focus on a button; keys must come here again.
    if (handle() != nullptr) SetFocus(handle());
  }

  bool onKey(UINT message, WPARAM key, LPARAM flags) override {
    if (message == WM_SYSCHAR) return true;  // no beep for Alt with a letter
    const auto virtualKey = static_cast<UINT>(key);
    // Bit 30 of a key message's lParam is set when the key was already down, as it is for
    // auto-repeat.
    const bool repeated = (flags & (1 << 30)) != 0;
    const UINT modifiers = heldModifiers();
    if (virtualKey == VK_ESCAPE && modifiers == 0) {
      end();
      return true;
    }
    if (isModifierKey(virtualKey) || repeated) return true;
    // For example, Ctrl held with K records "Ctrl+K". Shift with A records nothing, and the prompt
    // asks again.
    if (const auto text = recordedKey(modifiers, virtualKey)) {
      answer_ = {HotkeyAnswer::Kind::kChosen, *text};
      end();
    } else if (prompt_ != nullptr) {
      SetWindowTextW(prompt_, (L"这个键不能用作快捷键。" + kAsk).c_str());
    }
    return true;
  }

  HWND prompt_ = nullptr;
  HotkeyAnswer answer_;
};

}  // namespace

// Modifier keys are refused here, and hotkeyText refuses anything it cannot write back.
std::optional<std::string> recordedKey(UINT modifiers, UINT virtualKey) {
  if (isModifierKey(virtualKey)) return std::nullopt;
  return hotkeyText(Win32Hotkey{modifiers, virtualKey});
}

HotkeyAnswer askHotkey(HWND owner, const std::wstring& caption, const std::optional<std::string>& current,
                       const std::wstring& note) {
  HotkeyDialog dialog(owner, caption, current, note);
  dialog.run(false);
  return dialog.answer();
}

}  // namespace ravelko
