// BoardFile: the host's changes to the board, kept in board.ini (format in
// board_text.h) beside music.ini.
//
// Kept the way music.ini is: nothing is held in memory, every call goes to
// the file afresh; each write is a read-modify-replace under the advisory
// lock of updateFile, replacing the file atomically (a crash or a full disk
// leaves the old file or the new one), so two running boards never undo each
// other's change; a read-only file is left alone, a link stays a link, and
// every refusal is said on standard error.
//
// Threads: every call may wait on the file system (a write up to kLockWait
// for another process's lock, then a flush to disk), so none belongs on the
// GUI thread. Calls are safe from any thread, also at once; run them on a
// worker and hand the result back. The object itself must outlive the calls.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "board/board_text.h"
#include "board/cell_customisation.h"
#include "board/said_once.h"
#include "platform/file_io.h"

namespace ravelko {

enum class BoardWrite {
  written,         // the file holds the change (also when it held it already)
  invalidValue,    // a value breaks its rule (whyNotStorable); nothing written
  noHomeFolder,    // there is no home folder, so nothing is kept
  readOnlyFile,    // the host made board.ini read-only
  readOnlyFolder,  // no file can be made in its folder
  busy,            // another process kept the lock for kLockWait
  unreadable,      // the file exists but cannot be read: not overwritten
  failed           // anything else (full disk, a link that leads nowhere ...)
};

class BoardFile {
 public:
  // iniPath: board.ini as a UTF-8 path; its folder is made when a write needs
  // it. Empty (no home folder): reads as no changes, stores nothing.
  explicit BoardFile(std::string iniPath);

  // "board.ini" in appDataFolder(), or empty when there is no such folder.
  static std::string defaultPath();

  // Every cell the file changes. Lines that cannot be read are skipped, and
  // each is said on standard error the first time this object sees it. An
  // absent or unreadable file reads as no changes (the latter said).
  // *stamp, when given, receives the file's stamp as it was before the read,
  // for a follower (see FileFollower::saw).
  BoardCustomisation readAll(FileStamp* stamp = nullptr) const;

  // One write each; *stamps, when given, receives the file as this call found
  // and left it (see FileFollower::wrote), on written only.
  // The cell plays soundPath (a copy SoundLibrary made) at gainDb.
  BoardWrite setSound(CellAddress cell, const std::string& soundPath, double gainDb,
                      UpdateStamps* stamps = nullptr) const;
  BoardWrite setCaption(CellAddress cell, const std::string& caption,
                        UpdateStamps* stamps = nullptr) const;
  BoardWrite setHotkey(CellAddress cell, const std::string& hotkey,
                       UpdateStamps* stamps = nullptr) const;
  // The cell becomes the shipped one again: its section goes.
  // The cell loses those fields (the sound with its gain) and keeps the
  // others: "恢复默认" keeps a cell's hotkey, "清除" its sound and caption.
  BoardWrite clear(CellAddress cell, std::initializer_list<CellField> fields,
                   UpdateStamps* stamps = nullptr) const;
  BoardWrite reset(CellAddress cell, UpdateStamps* stamps = nullptr) const;

  const std::string& iniPath() const { return iniPath_; }

  // Longest a write waits for another process's write, as for music.ini.
  static constexpr std::chrono::milliseconds kLockWait{1000};

 private:
  BoardWrite set(CellAddress cell, const CellCustomisation& values, UpdateStamps* stamps) const;
  BoardWrite change(CellAddress cell, const std::function<std::string(std::string_view)>& edit,
                    UpdateStamps* stamps) const;

  std::string iniPath_;
  mutable SaidOnce said_;
};

}  // namespace ravelko
