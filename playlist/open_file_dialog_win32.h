// The open-file dialog through which the host picks a playlist file on
// Windows: one type "MP3/WAV" (*.mp3;*.wav), existing files in existing
// folders only, one file at a time, no read-only box, opening on the file
// chosen last.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/text.h"

namespace ravelko {

class OpenFileDialog {
 public:
  explicit OpenFileDialog(HWND owner) : owner_(owner) {}
  // Shows the dialog modally. The full path of the chosen file, or nothing
  // when the host cancelled.
  std::optional<Text> choose();

 private:
  HWND owner_;
  std::wstring lastChosen_;  // until the program ends
};

}  // namespace ravelko
