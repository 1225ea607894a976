// The host's own board: each cell's sound and caption as the host chose them,
// kept in board.ini, and the cell menu and drops through which they choose.
//
// Threads: made, called and destroyed on the GUI thread. Everything that
// waits on the file system (reading and writing board.ini, decoding,
// measuring and copying a sound) runs on the board's own worker, one job
// after another, and the result comes back to the GUI thread as a queued
// call; the GUI thread only shows it. The worker is joined at destruction,
// after the jobs already asked for: a caption typed just before the window
// closed is still written.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "board/board_file.h"
#include "effects/board_on_disk.h"
#include "board/sound_library.h"
#include "effects/effect_board.h"
#include "platform/file_follower.h"
#include "platform/serial_worker.h"

class QMenu;
class QWidget;

namespace ravelko {

class OwnBoard : public QObject {
 public:
  // The host picks a sound file; its UTF-8 path, or nothing when cancelled.
  using ChooseSound = std::function<std::optional<std::string>()>;
  // After each reading of board.ini has been shown (for keys and commands).
  using Shown = std::function<void(const BoardCustomisation&)>;

  // board and dialogOwner must outlive this object.
  OwnBoard(EffectBoard& board, QWidget* dialogOwner, ChooseSound chooseSound,
           std::string boardIni = BoardFile::defaultPath(),
           std::string soundsFolder = SoundLibrary::defaultFolder());
  ~OwnBoard() override;

  // Reads board.ini (on the worker), shows it, and from then on follows the
  // file's changes made by another board or by hand.
  void start();
  void onShown(Shown shown) { shown_ = std::move(shown); }
  const BoardCustomisation& current() const { return current_.cells; }

  // Adds the cell menu's items when `under` is a cell of the board.
  enum class CellItems { kNone, kClipCell, kActionCell };
  CellItems addCellItems(QWidget* under, QMenu* menu);

  // "换成我的声音…": the dialog, then importFile.
  void replaceSound(CellAddress cell);
  // Takes the sound file at utf8Path onto the cell (the dialog's choice, or a
  // file dropped on the cell). A busy cursor shows while it is taken.
  void importFile(CellAddress cell, const std::string& utf8Path);
  // "改名…": a dialog with the current caption; empty keeps it.
  void rename(CellAddress cell);
  void setCaption(CellAddress cell, const QString& caption);
  // "恢复默认": the shipped clip and caption again (a hotkey stays).
  void restore(CellAddress cell);
  // "快捷键…": the dialog, then setHotkey. note gives a line for the dialog
  // about the cell's key (why it does not act, say), or empty.
  void editHotkey(CellAddress cell);
  void onHotkeyNote(std::function<QString(CellAddress)> note) { hotkeyNote_ = std::move(note); }
  // The cell's key, or none: the key is cleared.
  void setHotkey(CellAddress cell, const std::optional<QString>& keyText);

  // Shows the host a message box (non-modal to the event loop).
  void tell(const QString& message);

  // Jobs asked for whose result has not been shown yet.
  int pending() const { return pending_; }

  // The text of the last message box shown to the host (for tests).
  const QString& lastMessage() const { return lastMessage_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs work on the worker, then the reading of board.ini after it; shows
  // the reading and hands done the work's result on the GUI thread.
  template <typename Result>
  void change(std::function<Result(const std::atomic<bool>&, UpdateStamps*)> work,
              std::function<void(const Result&)> done, bool busyCursor = false);
  void show(const BoardOnDisk& reading);
  void storeOrTell(std::function<BoardWrite(UpdateStamps*)> write);

  EffectBoard& board_;
  QWidget* dialogOwner_;
  ChooseSound chooseSound_;
  BoardFile file_;
  SoundLibrary sounds_;
  Shown shown_;
  std::function<QString(CellAddress)> hotkeyNote_;
  BoardOnDisk current_;
  int pending_ = 0;
  QString lastMessage_;
  std::unique_ptr<FileFollower> follower_;
  // Last: joined first, while everything its jobs use is still there.
  SerialWorker worker_;
};

}  // namespace ravelko
