/*
 * The Win32 form of OwnBoard: the same jobs run on worker_ and their readings go through show, but
 * results come back through window_.post. Dialogs are modal calls, and the cell menu and drops
 * arrive as calls from the window. Each posted call holds a weak pointer taken from alive_ and
 * returns without touching this once that pointer has expired. busy_ counts busy jobs for the
 * window's busy state, and menuCell_ carries the cell from addCellItems to chosen.
 */
#include "effects/own_board_win32.h"

#include "effects/board_messages.h"
#include "effects/caption_dialog_win32.h"
#include "effects/hotkey_dialog_win32.h"
#include "effects/sound_import.h"
#include "platform/wide_text.h"

namespace ravelko {
namespace {

// The cell menu's items, in the order they are shown.
enum Item : UINT { kReplace, kRename, kRestore, kHotkey };

}  // namespace

OwnBoard::OwnBoard(EffectBoard& board, MainWindow& window, ChooseSound chooseSound,
                   std::string boardIni, std::string soundsFolder)
    : board_(board),
      window_(window),
      chooseSound_(std::move(chooseSound)),
      file_(std::move(boardIni)),
      sounds_(std::move(soundsFolder)),
      tell_([&window](const std::string& message) {
        MessageBoxW(window.handle(), wideFromUtf8(message).c_str(), L"Ravelko", MB_OK | MB_ICONWARNING);
      }) {}

OwnBoard::~OwnBoard() {
  if (busy_ > 0) window_.setBusy(false);
}

void OwnBoard::start() {
  // Follower callbacks also go through the window's post, so they reach show the same way the
  // jobs' results do.
  auto post = [this](std::function<void()> job) { window_.post(std::move(job)); };
  follower_ = FileFollower::of<BoardOnDisk>(
      file_.iniPath(), [this] { return readBoardOnDisk(file_); },
      [this](const BoardOnDisk& reading) { show(reading); }, post);
  ++pending_;
  worker_.post([this, alive = std::weak_ptr<int>(alive_)](const std::atomic<bool>&) {
    // The reading is made on the worker as the lambda is built. The expired check comes first
    // because a post can arrive after this object is destroyed.
    window_.post([this, alive, reading = readBoardOnDisk(file_)] {
      if (alive.expired()) return;
      --pending_;
      follower_->saw(reading.stamp);
      show(reading);
    });
  });
}

void OwnBoard::show(const BoardOnDisk& reading) {
  current_ = reading;
  board_.show(reading.cells, reading.missing);
  if (shown_) shown_(reading.cells);
}

template <typename Result>
void OwnBoard::change(std::function<Result(const std::atomic<bool>&, UpdateStamps*)> work,
                      std::function<void(const Result&)> done, bool busy) {
  ++pending_;
  if (busy) {
    // busy_ counts busy jobs in flight; each one sets the window's busy state here and clears it
    // when its result arrives.
    ++busy_;
    window_.setBusy(true);
  }
  worker_.post([this, alive = std::weak_ptr<int>(alive_), work = std::move(work), done = std::move(done),
                busy](const std::atomic<bool>& ending) {
    UpdateStamps stamps;
    Result result = work(ending, &stamps);
    BoardOnDisk reading = readAfterChange(file_, sounds_);
    window_.post([this, alive, done, busy, result = std::move(result), stamps,
                  reading = std::move(reading)] {
      if (alive.expired()) return;
      --pending_;
      if (busy) {
        --busy_;
        window_.setBusy(false);
      }
      follower_->wrote(stamps);
      show(reading);
      done(result);
    });
  });
}

OwnBoard::CellItems OwnBoard::addCellItems(HWND under, HMENU menu, UINT firstId) {
  // The cell is kept for chosen, which follows when the host picks an item. Ids are firstId plus
  // the Item offset: with firstId 200, rename is 201 on every cell, and 200 exists only on clip
  // cells.
  menuCell_ = board_.cellOf(under);
  if (!menuCell_) return CellItems::kNone;
  const bool clip = board_.action(*menuCell_) == CellAction::Clip;
  if (clip) AppendMenuW(menu, MF_STRING, firstId + kReplace, L"换成我的声音…");
  AppendMenuW(menu, MF_STRING, firstId + kRename, L"改名…");
  AppendMenuW(menu, MF_STRING, firstId + kRestore, L"恢复默认");
  AppendMenuW(menu, MF_STRING, firstId + kHotkey, L"快捷键…");
  return clip ? CellItems::kClipCell : CellItems::kActionCell;
}

void OwnBoard::chosen(UINT offset) {
  // Taking the cell clears it, so a second chosen for the same menu does nothing, and an offset
  // outside Item is ignored.
  const std::optional<CellAddress> cell = std::exchange(menuCell_, std::nullopt);
  if (!cell) return;
  switch (offset) {
    case kReplace:
      replaceSound(*cell);
      break;
    case kRename:
      rename(*cell);
      break;
    case kRestore:
      restore(*cell);
      break;
    case kHotkey:
      editHotkey(*cell);
      break;
    default:
      break;
  }
}

void OwnBoard::replaceSound(CellAddress cell) {
  if (const auto chosen = chooseSound_()) importFile(cell, *chosen);
}

void OwnBoard::importFile(CellAddress cell, const std::string& utf8Path) {
  change<SoundImportOutcome>(
      [this, cell, utf8Path](const std::atomic<bool>& ending, UpdateStamps* stamps) {
        return importSound(utf8Path, cell, file_, sounds_, ending, stamps);
      },
      [this](const SoundImportOutcome& outcome) {
        if (!outcome.ok()) tell(importFailureMessage(outcome, sounds_.folder()));
      },
      true);
}

bool OwnBoard::dropped(HWND under, const std::vector<std::string>& files) {
  const std::optional<CellAddress> cell = board_.cellOf(under);
  // Refused drops return false for the window to handle: no cell, an action cell, or more or fewer
  // than one file.
  if (!cell || board_.action(*cell) != CellAction::Clip || files.size() != 1) return false;
  importFile(*cell, files.front());
  return true;
}

void OwnBoard::rename(CellAddress cell) {
  // Only a caption returned by askCaption is stored.
  if (const auto caption = askCaption(window_.handle(), board_.caption(cell))) setCaption(cell, *caption);
}

void OwnBoard::setCaption(CellAddress cell, const std::wstring& caption) {
  // Trimming is trimmedCaption's, and empty or unchanged text writes nothing.
  const std::wstring trimmed = trimmedCaption(caption);
  if (trimmed.empty() || trimmed == board_.caption(cell)) return;
  storeOrTell([this, cell, text = utf8FromWide(trimmed)](UpdateStamps* stamps) {
    return file_.setCaption(cell, text, stamps);
  });
}

void OwnBoard::restore(CellAddress cell) {
  storeOrTell([this, cell](UpdateStamps* stamps) {
    return file_.clear(cell, {CellField::sound, CellField::caption}, stamps);
  });
}

void OwnBoard::editHotkey(CellAddress cell) {
  std::optional<std::string> current;
  // The stored text goes to the dialog as it is; a cell missing from the reading shows no key.
  if (const auto found = current_.cells.find(cell); found != current_.cells.end()) current = found->second.hotkey;
  const std::wstring note = hotkeyNote_ ? hotkeyNote_(cell) : std::wstring();
  // keyDialog_ is told true before the modal dialog and false after it returns, whatever the
  // answer.
  if (keyDialog_) keyDialog_(true);
  const HotkeyAnswer answer = askHotkey(window_.handle(), board_.caption(cell), current, note);
  if (keyDialog_) keyDialog_(false);
  switch (answer.kind) {
    case HotkeyAnswer::Kind::kChosen:
      setHotkey(cell, answer.key);
      break;
    case HotkeyAnswer::Kind::kCleared:
      setHotkey(cell, std::nullopt);
      break;
    // A cancelled dialog writes nothing.
    case HotkeyAnswer::Kind::kCancelled:
      break;
  }
}

void OwnBoard::setHotkey(CellAddress cell, const std::optional<std::string>& keyText) {
  storeOrTell([this, cell, keyText](UpdateStamps* stamps) {
    return keyText ? file_.setHotkey(cell, *keyText, stamps) : file_.clear(cell, {CellField::hotkey}, stamps);
  });
}

void OwnBoard::storeOrTell(std::function<BoardWrite(UpdateStamps*)> write) {
  change<BoardWrite>(
      [write = std::move(write)](const std::atomic<bool>&, UpdateStamps* stamps) { return write(stamps); },
      [this](const BoardWrite& result) {
        if (result != BoardWrite::written) tell(boardWriteMessage(result));
      });
}

void OwnBoard::tell(const std::string& message) {
  // lastMessage_ is kept even when no tell_ is set.
  lastMessage_ = message;
  if (tell_) tell_(message);
}

}  // namespace ravelko
