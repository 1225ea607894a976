/*
 * Asks for a cell's caption in a modal dialog with one edit box and two buttons, and cuts blanks
 * from text. askCaption runs the dialog and then reads chosen(), which only OK fills.
 */
#include "effects/caption_dialog_win32.h"

#include <string_view>

#include "board/cell_customisation.h"
#include "ui/modal_dialog_win32.h"

namespace ravelko {
namespace {

constexpr int kEditId = 100;

class CaptionDialog : public ModalDialog {
 public:
  CaptionDialog(HWND owner, const std::wstring& current)
      : ModalDialog(owner, L"改名", 300, 110) {
    addLabel(L"按钮上的文字（最多 " + std::to_wstring(kMaxCaptionCharacters) + L" 个字）：", 12, 12,
             276, 20);
    edit_ = addEdit(current, kEditId, 12, 36, 276, 24);
    // In UTF-16 units: a character outside the BMP counts twice here, and
    // board.ini's own rule (in characters) is the one that decides.
    if (edit_ != nullptr) {
      SendMessageW(edit_, EM_SETLIMITTEXT, kMaxCaptionCharacters * 2, 0);
      // Selects the whole current caption, so typing replaces it.
      SendMessageW(edit_, EM_SETSEL, 0, -1);
    }
    addButton(L"确定", IDOK, 124, 74, 78, 26);
    addButton(L"取消", IDCANCEL, 210, 74, 78, 26);
  }

  std::optional<std::wstring> chosen() const { return chosen_; }

 private:
  void onCommand(int id) override {
    if (id == IDOK && edit_ != nullptr) {
      // One more than the length, to leave room for the terminator; the resize keeps only the
      // characters that GetWindowTextW copied.
      std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(edit_)) + 1, L'\0');
      text.resize(static_cast<std::size_t>(GetWindowTextW(edit_, text.data(), static_cast<int>(text.size()))));
      chosen_ = text;
    }
    // Cancel ends the dialog with chosen_ still empty, and askCaption returns that as nothing.
    if (id == IDOK || id == IDCANCEL) end();
  }

  HWND edit_ = nullptr;
  std::optional<std::wstring> chosen_;
};

// Space, tab, U+3000 ideographic space and U+00A0 no-break space; line breaks do not count as
// blanks here.
bool isBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000 || c == 0xA0; }

}  // namespace

std::wstring trimmedCaption(std::wstring_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::wstring(text);
}

std::optional<std::wstring> askCaption(HWND owner, const std::wstring& current) {
  CaptionDialog dialog(owner, current);
  dialog.run(true);
  return dialog.chosen();
}

}  // namespace ravelko
