#include "playlist/playlist_panel.h"

#include "platform/encoding.h"

namespace ravelko {

PlaylistPanel::PlaylistPanel(MainWindow& window, const PlaylistFile& file, ClipPlayer& player,
                             FileChooser& chooser)
    : list_(window.controlAs<ListBox>(textFromUtf8("列表框1"))),
      file_(file),
      player_(player),
      chooser_(chooser) {
  window.bind(textFromUtf8("按钮14"), kClicked, [this] { add(); });
  window.bind(textFromUtf8("按钮15"), kClicked, [this] { pause(); });
  window.bind(textFromUtf8("按钮16"), kClicked, [this] { remove(); });
  window.bind(textFromUtf8("列表框1"), kDoubleClicked, [this] { playSelected(); });
}

void PlaylistPanel::fillAtStartup() {
  for (const Text& name : file_.loadNames()) append(name);
}

void PlaylistPanel::add() {
  std::optional<Text> path = chooser_.choose();
  if (!path) return;
  Text name = PlaylistFile::nameFromPath(*path);
  file_.add(name, *path);
  append(name);
}

void PlaylistPanel::pause() { player_.pause(); }

void PlaylistPanel::remove() {
  file_.remove(selectedName());
  if (list_ == nullptr) return;
  list_->clear();
  for (const Text& name : file_.loadNames(true)) append(name);
}

void PlaylistPanel::playSelected() { player_.play(file_.pathOf(selectedName())); }

void PlaylistPanel::append(const Text& name) {
  if (list_ != nullptr) list_->addItem(QString::fromStdString(utf8FromText(name)));
}

Text PlaylistPanel::selectedName() const {
  return list_ == nullptr ? Text() : textFromUtf8(list_->selectedText().toStdString());
}

}  // namespace ravelko
