// "改名…" on Windows: a dialog with the cell's caption to edit, at most
// kMaxCaptionCharacters characters. GUI thread only.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace ravelko {

// The text the host confirmed, as typed; nothing when they cancelled.
std::optional<std::wstring> askCaption(HWND owner, const std::wstring& current);

// The text with blanks (also the ideographic space) cut from both ends.
std::wstring trimmedCaption(std::wstring_view text);

}  // namespace ravelko
