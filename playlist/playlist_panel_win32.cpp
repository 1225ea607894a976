#include "playlist/playlist_panel_win32.h"

#include <cstdio>
#include <string>

#include "platform/encoding.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

// The list holds UTF-16: a name is of use only when the item's text leads
// back to the very same bytes, since those are what the file is searched for.
bool listable(const Text& name) { return textFromWide(wideFromText(name)) == name; }

// Whether the path reaches a file (not a folder) by its Unicode name.
bool reachesAFile(const Text& path) {
  const DWORD attributes = GetFileAttributesW(wideFromText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void say(const Text& path, const char* what) {
  std::fprintf(stderr, "ravelko: %s %s\n", utf8FromText(path).c_str(), what);
}

}  // namespace

PlaylistPanel::PlaylistPanel(MainWindow& window, const PlaylistFile& file, ClipPlayer& player,
                             Chooser choose)
    : list_(window.control(textFromUtf8("列表框1"))),
      file_(file),
      player_(player),
      choose_(std::move(choose)),
      follower_(FileFollower::of<std::vector<Text>>(
          file.iniPath(), [&file] { return file.loadNames(); },
          [this](const std::vector<Text>& names) { list(names, /*keepSelection=*/true); },
          [&window](std::function<void()> job) { window.post(std::move(job)); })) {
  window.bind(textFromUtf8("按钮14"), kClicked, [this] { add(); });
  window.bind(textFromUtf8("按钮15"), kClicked, [this] { pause(); });
  window.bind(textFromUtf8("按钮16"), kClicked, [this] { remove(); });
  window.bind(textFromUtf8("列表框1"), kDoubleClicked, [this] { playSelected(); });
}

void PlaylistPanel::fillAtStartup() { listFromFile(/*keepSelection=*/false); }

void PlaylistPanel::add() {
  std::optional<Text> path = choose_ ? choose_() : std::nullopt;
  if (!path) return;
  if (!reachesAFile(*path)) {
    say(*path, "cannot be reached by its name; not added");
    return;
  }
  Text name = PlaylistFile::nameFromPath(*path);
  if (!listable(name)) {
    say(*path, "has a name the list cannot show; not added");
    return;
  }
  UpdateStamps stamps;
  if (!file_.add(name, *path, &stamps)) return;  // the file says why
  append(name);
  follower_->wrote(stamps);
}

void PlaylistPanel::pause() { player_.pause(); }

void PlaylistPanel::remove() {
  file_.remove(selectedName());
  listFromFile(/*keepSelection=*/false);
}

// The list keeps its paths as GBK Text; the player takes the file system's name.
void PlaylistPanel::playSelected() { player_.play(utf8FromText(file_.pathOf(selectedName()))); }

void PlaylistPanel::listFromFile(bool keepSelection) {
  // The stamp before the read: a change after it is news to the follower.
  const FileStamp stamp = stampOf(file_.iniPath());
  // Every line that is an entry is listed, also one whose path holds an '='.
  list(file_.loadNames(), keepSelection);
  follower_->saw(stamp);
}

void PlaylistPanel::list(const std::vector<Text>& names, bool keepSelection) {
  if (list_ == nullptr) return;
  const Text selected = keepSelection ? selectedName() : Text();
  SendMessageW(list_, LB_RESETCONTENT, 0, 0);
  for (const Text& name : names) append(name);
  if (selected.empty()) return;
  // Names compare byte for byte, which LB_FINDSTRINGEXACT (any case) does not.
  const LRESULT count = SendMessageW(list_, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    if (itemName(i) == selected) {
      SendMessageW(list_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      return;
    }
  }
}

void PlaylistPanel::append(const Text& name) {
  if (list_ == nullptr || !listable(name)) return;
  const std::wstring shown = wideFromText(name);
  SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
}

Text PlaylistPanel::selectedName() const {
  return list_ == nullptr ? Text() : itemName(SendMessageW(list_, LB_GETCURSEL, 0, 0));
}

Text PlaylistPanel::itemName(LRESULT index) const {
  if (index == LB_ERR) return {};
  const LRESULT length = SendMessageW(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  SendMessageW(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return textFromWide(text);
}

}  // namespace ravelko
