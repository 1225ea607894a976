/*
 * Runs the Windows open-file dialog on a fixed wide buffer that is preloaded with the last chosen
 * path and filtered by types_. When the host confirms a choice, the buffer's path is remembered
 * for the next call and returned converted to Text.
 */
#include "playlist/open_file_dialog_win32.h"

#include <commdlg.h>

#include <vector>

#include "platform/wide_text.h"

namespace ravelko {

namespace {
constexpr wchar_t kPlaylist[] = L"MP3/WAV\0*.mp3;*.wav\0";
constexpr wchar_t kSounds[] =
    L"音频文件\0*.mp3;*.mp2;*.wav;*.flac;*.ogg;*.oga;*.opus\0MP3/WAV\0*.mp3;*.wav\0";
}  // namespace

// The -1 drops the array's own terminator, so the view ends at the list's last NUL and c_str()
// later adds the closing one.
const std::wstring_view OpenFileDialog::kPlaylistTypes{kPlaylist, sizeof kPlaylist / sizeof kPlaylist[0] - 1};
const std::wstring_view OpenFileDialog::kSoundTypes{kSounds, sizeof kSounds / sizeof kSounds[0] - 1};

std::optional<Text> OpenFileDialog::choose() {
  // Room for the longest path Windows hands back through this dialog.
  std::vector<wchar_t> file(32768, L'\0');
  // At most size-1 characters are copied, so the buffer keeps a terminating NUL.
  lastChosen_.copy(file.data(), file.size() - 1);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = types_.c_str();
  // Index 1 opens the dialog on the first pair of types.
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  // The program's current folder stays RunDirectory.
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                 OFN_NOCHANGEDIR;
  // The call fails both on cancel and on error, and either gives nothing.
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  // Only the characters up to the first NUL are kept.
  lastChosen_ = file.data();
  return textFromWide(lastChosen_);
}

}  // namespace ravelko
