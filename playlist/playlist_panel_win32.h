// The host's playlist beside the board on Windows: the list of entry names
// with its Add, Pause and Delete buttons; a double-click plays an entry. The
// list's items are the only copy in memory; the file is read afresh every
// time, with the same rules as everywhere (PlaylistFile), and when another
// process changes it the list is filled from it anew.
//
// Only entries the panel can play and delete are listed: a name is listed
// when it comes back unchanged from the list's text.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/clip_player.h"
#include "platform/file_follower_win32.h"
#include "platform/text.h"
#include "playlist/playlist_file.h"
#include "ui/main_window_win32.h"

namespace ravelko {

class PlaylistPanel {
 public:
  // The full path of a file the host chose, or nothing when they cancelled.
  using Chooser = std::function<std::optional<Text>()>;

  // Binds the panel's buttons and list in window, whose post() brings the
  // file's changes made elsewhere back to the GUI thread. All references
  // must outlive the panel. GUI thread only.
  PlaylistPanel(MainWindow& window, const PlaylistFile& file, ClipPlayer& player, Chooser choose);

  // Lists the file's entries, in file order, and from then on follows the
  // file's changes made elsewhere.
  void fillAtStartup();
  // "添加": the chosen file's entry is stored and its name appended, even
  // when the name is listed already. Cancelling changes nothing, and so does
  // a file whose entry could not be stored or reached (said on stderr).
  void add();
  // "暂停": pauses whatever clip is sounding.
  void pause();
  // "删除": removes the selected entry and lists the file afresh.
  void remove();
  // Double-click: plays the selected entry's path (also when empty).
  void playSelected();

 private:
  // Empties the list and lists the file's entries; keepSelection selects the
  // first item of the name that was selected before, if it is still there.
  void listFromFile(bool keepSelection);
  void list(const std::vector<Text>& names, bool keepSelection);
  void append(const Text& name);
  Text selectedName() const;
  Text itemName(LRESULT index) const;

  HWND list_;
  const PlaylistFile& file_;
  ClipPlayer& player_;
  Chooser choose_;
  std::unique_ptr<FileFollower> follower_;  // last: its jobs end before the rest goes
};

}  // namespace ravelko
