// The open-file dialog through which the host picks a file on Windows: a
// playlist file (one type "MP3/WAV", *.mp3;*.wav) or a sound for a cell
// (every format the board plays first), existing files in existing folders
// only, one file at a time, no read-only box, opening on the file chosen
// last.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"

namespace ravelko {

class OpenFileDialog {
 public:
  // The dialog's file types: pairs of a name and its patterns, each ended
  // by a NUL, the whole ended by one more (as OPENFILENAMEW takes them).
  static const std::wstring_view kPlaylistTypes;
  static const std::wstring_view kSoundTypes;

  explicit OpenFileDialog(HWND owner) : OpenFileDialog(owner, kPlaylistTypes) {}
  OpenFileDialog(HWND owner, std::wstring_view types) : owner_(owner), types_(types) {}
  // Shows the dialog modally. The full path of the chosen file, or nothing
  // when the host cancelled.
  std::optional<Text> choose();

 private:
  HWND owner_;
  std::wstring types_;  // with the final NUL c_str() adds
  std::wstring lastChosen_;  // until the program ends
};

}  // namespace ravelko
