// The host's own board on Windows: each cell's sound, caption and key as the
// host chose them, kept in board.ini, and the cell menu, dialogs and drops
// through which they choose.
//
// Threads: made, called and destroyed on the GUI thread. Everything that
// waits on the file system (reading and writing board.ini, decoding,
// measuring and copying a sound) runs on the board's own worker, one job
// after another, and the result comes back to the GUI thread through the
// window's message loop; the GUI thread only shows it. The worker is joined
// at destruction, after the jobs already asked for: a caption typed just
// before the window closed is still written.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_file.h"
#include "board/sound_library.h"
#include "effects/board_on_disk.h"
#include "effects/effect_board_win32.h"
#include "platform/file_follower_win32.h"
#include "platform/serial_worker.h"
#include "ui/main_window_win32.h"

namespace ravelko {

class OwnBoard {
 public:
  // The host picks a sound file; its UTF-8 path, or nothing when cancelled.
  using ChooseSound = std::function<std::optional<std::string>()>;
  // After each reading of board.ini has been shown (for keys and commands).
  using Shown = std::function<void(const BoardCustomisation&)>;
  // Shows the host a message (UTF-8); a message box unless replaced.
  using Tell = std::function<void(const std::string&)>;

  // board and window must outlive this object.
  OwnBoard(EffectBoard& board, MainWindow& window, ChooseSound chooseSound,
           std::string boardIni = BoardFile::defaultPath(),
           std::string soundsFolder = SoundLibrary::defaultFolder());
  ~OwnBoard();
  OwnBoard(const OwnBoard&) = delete;
  OwnBoard& operator=(const OwnBoard&) = delete;

  // Reads board.ini (on the worker), shows it, and from then on follows the
  // file's changes made by another board or by hand.
  void start();
  void onShown(Shown shown) { shown_ = std::move(shown); }
  void onTell(Tell tell) { tell_ = std::move(tell); }
  // A line for the key dialog about the cell's key (why it does not act), or empty.
  void onHotkeyNote(std::function<std::wstring(CellAddress)> note) { hotkeyNote_ = std::move(note); }
  // Told true when the key dialog opens and false when it closes: the
  // board's keys are given back meanwhile, so that pressing one records it
  // rather than clicking its cell.
  void onKeyDialog(std::function<void(bool open)> keyDialog) { keyDialog_ = std::move(keyDialog); }
  const BoardCustomisation& current() const { return current_.cells; }

  // Adds the cell menu's items, numbered from firstId, when under is a cell
  // of the board; chosen() then carries out the one picked.
  enum class CellItems { kNone, kClipCell, kActionCell };
  CellItems addCellItems(HWND under, HMENU menu, UINT firstId);
  void chosen(UINT offset);

  // "换成我的声音…": the dialog, then importFile.
  void replaceSound(CellAddress cell);
  // Takes the sound file at utf8Path onto the cell (the dialog's choice, or a
  // file dropped on the cell). A busy pointer shows while it is taken.
  void importFile(CellAddress cell, const std::string& utf8Path);
  // Files dropped on the window: one file on a clip cell is taken onto it.
  // Returns whether it was.
  bool dropped(HWND under, const std::vector<std::string>& files);
  // "改名…": a dialog with the current caption; blank keeps it.
  void rename(CellAddress cell);
  void setCaption(CellAddress cell, const std::wstring& caption);
  // "恢复默认": the shipped clip and caption again (a key stays).
  void restore(CellAddress cell);
  // "快捷键…": the dialog, then setHotkey.
  void editHotkey(CellAddress cell);
  // The cell's key as board.ini writes it, or none: the key is cleared.
  void setHotkey(CellAddress cell, const std::optional<std::string>& keyText);

  void tell(const std::string& message);

  // Jobs asked for whose result has not been shown yet.
  int pending() const { return pending_; }
  const std::string& lastMessage() const { return lastMessage_; }

 private:
  template <typename Result>
  void change(std::function<Result(const std::atomic<bool>&, UpdateStamps*)> work,
              std::function<void(const Result&)> done, bool busy = false);
  void show(const BoardOnDisk& reading);
  void storeOrTell(std::function<BoardWrite(UpdateStamps*)> write);

  EffectBoard& board_;
  MainWindow& window_;
  ChooseSound chooseSound_;
  BoardFile file_;
  SoundLibrary sounds_;
  Shown shown_;
  Tell tell_;
  std::function<std::wstring(CellAddress)> hotkeyNote_;
  std::function<void(bool)> keyDialog_;
  BoardOnDisk current_;
  std::optional<CellAddress> menuCell_;  // the cell whose menu is open
  int pending_ = 0;
  int busy_ = 0;
  std::string lastMessage_;
  // Jobs posted to the window hold it weakly: one that arrives after the
  // board is gone does nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  std::unique_ptr<FileFollower> follower_;
  // Last: joined first, while everything its jobs use is still there.
  SerialWorker worker_;
};

}  // namespace ravelko
