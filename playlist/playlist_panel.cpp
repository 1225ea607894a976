#include "playlist/playlist_panel.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/encoding.h"

namespace ravelko {
namespace {

QString shown(const Text& text) { return QString::fromStdString(utf8FromText(text)); }

// The list holds QStrings: a name is of use only when the item's text leads
// back to the very same bytes, since those are what the file is searched for.
bool listable(const Text& name) { return textFromUtf8(shown(name).toStdString()) == name; }

// Whether the path, turned back into a file-system name, reaches a file.
bool reachesAFile(const Text& path) {
  struct stat st {};
  return stat(utf8FromText(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void say(const Text& path, const char* what) {
  std::fprintf(stderr, "ravelko: %s %s\n", utf8FromText(path).c_str(), what);
}

}  // namespace

PlaylistPanel::PlaylistPanel(MainWindow& window, const PlaylistFile& file, ClipPlayer& player,
                             FileChooser& chooser)
    : list_(window.controlAs<ListBox>(textFromUtf8("列表框1"))),
      file_(file),
      player_(player),
      chooser_(chooser),
      follower_(FileFollower::of<std::vector<Text>>(
          file.iniPath(), [&file] { return file.loadNames(); },
          [this](const std::vector<Text>& names) { list(names, /*keepSelection=*/true); })) {
  window.bind(textFromUtf8("按钮14"), kClicked, [this] { add(); });
  window.bind(textFromUtf8("按钮15"), kClicked, [this] { pause(); });
  window.bind(textFromUtf8("按钮16"), kClicked, [this] { remove(); });
  window.bind(textFromUtf8("列表框1"), kDoubleClicked, [this] { playSelected(); });
}

void PlaylistPanel::fillAtStartup() { listFromFile(/*keepSelection=*/false); }

void PlaylistPanel::add() {
  std::optional<Text> path = chooser_.choose();
  if (!path) return;
  // The dialog gives names in Unicode: a file whose name on disk is not
  // UTF-8 comes back as another name that leads nowhere.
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
  // Every line that is an entry is listed, also one whose path holds an '='
  // (a folder "a=b"): it plays and deletes like any other.
  list(file_.loadNames(), keepSelection);
  follower_->saw(stamp);
}

void PlaylistPanel::list(const std::vector<Text>& names, bool keepSelection) {
  if (list_ == nullptr) return;
  const QString selected = keepSelection ? list_->selectedText() : QString();
  list_->clear();
  for (const Text& name : names) append(name);
  if (selected.isEmpty()) return;
  const QList<QListWidgetItem*> same = list_->findItems(selected, Qt::MatchExactly);
  if (!same.isEmpty()) list_->setCurrentItem(same.first());
}

void PlaylistPanel::append(const Text& name) {
  if (list_ != nullptr && listable(name)) list_->addItem(shown(name));
}

Text PlaylistPanel::selectedName() const {
  return list_ == nullptr ? Text() : textFromUtf8(list_->selectedText().toStdString());
}

}  // namespace ravelko
