// The host's playlist beside the board: the list of entry names with its
// Add, Pause and Delete buttons; a double-click plays an entry. The list's
// items are the only copy in memory; the file is read afresh every time.
#pragma once

#include "audio/clip_player.h"
#include "playlist/file_chooser.h"
#include "playlist/playlist_file.h"
#include "ui/list_box.h"
#include "ui/main_window.h"

namespace ravelko {

class PlaylistPanel {
 public:
  // Binds the panel's buttons and list in window. All references must
  // outlive the panel. GUI thread only.
  PlaylistPanel(MainWindow& window, const PlaylistFile& file, ClipPlayer& player,
                FileChooser& chooser);

  // Lists the file's entries, in file order.
  void fillAtStartup();
  // "添加": the chosen file's entry is stored and its name appended, even
  // when the name is listed already. Cancelling changes nothing.
  void add();
  // "暂停": pauses whatever clip is sounding.
  void pause();
  // "删除": removes the selected entry and lists the file afresh.
  void remove();
  // Double-click: plays the selected entry's path (also when empty).
  void playSelected();

 private:
  void append(const Text& name);
  Text selectedName() const;

  ListBox* list_;
  const PlaylistFile& file_;
  ClipPlayer& player_;
  FileChooser& chooser_;
};

}  // namespace ravelko
