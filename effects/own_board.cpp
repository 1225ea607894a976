/*
 * Keeps the host's customisations in board.ini in step with the EffectBoard on the Qt GUI thread.
 * Each edit, whether from the cell menu, a dialog or a drop on a clip cell, becomes a job through
 * change. The job runs the file work and a fresh reading on worker_ and queues the result back to
 * show, which updates current_, the board and the shown_ callback. start makes the first reading
 * and sets up follower_ for outside edits, and pending_ counts jobs posted but not yet shown.
 */
#include "effects/own_board.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include "effects/board_messages.h"
#include "effects/hotkey_dialog.h"
#include "effects/sound_import.h"

namespace ravelko {
namespace {

// The one local file a drag carries, if that is what it carries.
std::optional<std::string> droppedFile(const QMimeData* data) {
  // Anything but exactly one URL, or a URL that is not a local file, is not a drop this board
  // takes.
  if (!data || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().first();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile().toStdString();
}

}  // namespace

OwnBoard::OwnBoard(EffectBoard& board, QWidget* dialogOwner, ChooseSound chooseSound,
                   std::string boardIni, std::string soundsFolder)
    : board_(board),
      dialogOwner_(dialogOwner),
      chooseSound_(std::move(chooseSound)),
      file_(std::move(boardIni)),
      sounds_(std::move(soundsFolder)) {
  // Rows and columns count from 1. Only clip cells with a button accept drops; action cells get no
  // filter, so drops on them never reach eventFilter.
  for (int row = 1; row <= kBoardRows; ++row) {
    for (int column = 1; column <= kBoardColumns; ++column) {
      const CellAddress cell{row, column};
      QWidget* button = board_.button(cell);
      if (!button || board_.action(cell) != CellAction::Clip) continue;
      button->setAcceptDrops(true);
      button->installEventFilter(this);
    }
  }
}

OwnBoard::~OwnBoard() {
  if (pending_ > 0) QApplication::restoreOverrideCursor();
}

void OwnBoard::start() {
  // The follower reads and shows later changes by itself; the first reading below goes through the
  // worker instead.
  follower_ = FileFollower::of<BoardOnDisk>(
      file_.iniPath(), [this] { return readBoardOnDisk(file_); },
      [this](const BoardOnDisk& reading) { show(reading); });
  ++pending_;
  worker_.post([this](const std::atomic<bool>&) {
    // The reading is made when this lambda is built, on the worker thread; only the queued call
    // runs on the GUI thread. With this as the context object, Qt drops the call if the object is
    // gone.
    QMetaObject::invokeMethod(this, [this, reading = readBoardOnDisk(file_)] {
      --pending_;
      follower_->saw(reading.stamp);
      show(reading);
    }, Qt::QueuedConnection);
  });
}

void OwnBoard::show(const BoardOnDisk& reading) {
  current_ = reading;
  board_.show(reading.cells, reading.missing);
  if (shown_) shown_(reading.cells);
}

template <typename Result>
void OwnBoard::change(std::function<Result(const std::atomic<bool>&, UpdateStamps*)> work,
                      std::function<void(const Result&)> done, bool busyCursor) {
  ++pending_;
  // Each busy cursor set here is undone by the matching restore in the queued call, since Qt keeps
  // override cursors as a stack.
  if (busyCursor) QApplication::setOverrideCursor(Qt::BusyCursor);
  worker_.post([this, work = std::move(work), done = std::move(done), busyCursor](
                   const std::atomic<bool>& ending) {
    UpdateStamps stamps;
    Result result = work(ending, &stamps);
    // The reading follows the work in the same job, so what gets shown includes this job's own
    // write.
    BoardOnDisk reading = readAfterChange(file_, sounds_);
    QMetaObject::invokeMethod(this, [this, done, busyCursor, result = std::move(result), stamps,
                                     reading = std::move(reading)] {
      --pending_;
      if (busyCursor) QApplication::restoreOverrideCursor();
      // The follower is handed this job's write stamps before the board is shown. done runs last,
      // so any message box opens after the board already shows the new reading.
      follower_->wrote(stamps);
      show(reading);
      done(result);
    }, Qt::QueuedConnection);
  });
}

OwnBoard::CellItems OwnBoard::addCellItems(QWidget* under, QMenu* menu) {
  const std::optional<CellAddress> cell = board_.cellOf(under);
  if (!cell) return CellItems::kNone;
  // Only clip cells get the sound item, while every cell gets rename, restore and hotkey. Each
  // action captures the cell by value, so it still acts on that cell after the menu is gone.
  const bool clip = board_.action(*cell) == CellAction::Clip;
  if (clip) {
    connect(menu->addAction(QStringLiteral("换成我的声音…")), &QAction::triggered, this,
            [this, at = *cell] { replaceSound(at); });
  }
  connect(menu->addAction(QStringLiteral("改名…")), &QAction::triggered, this,
          [this, at = *cell] { rename(at); });
  connect(menu->addAction(QStringLiteral("恢复默认")), &QAction::triggered, this,
          [this, at = *cell] { restore(at); });
  connect(menu->addAction(QStringLiteral("快捷键…")), &QAction::triggered, this,
          [this, at = *cell] { editHotkey(at); });
  return clip ? CellItems::kClipCell : CellItems::kActionCell;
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
        if (!outcome.ok()) {
          tell(QString::fromStdString(importFailureMessage(outcome, sounds_.folder())));
        }
      },
      true);
}

void OwnBoard::rename(CellAddress cell) {
  // The dialog opens without blocking and deletes itself when closed. The caption arrives only
  // through textValueSelected, which a cancel never emits.
  auto* dialog = new QInputDialog(dialogOwner_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowTitle(QStringLiteral("改名"));
  dialog->setLabelText(QStringLiteral("按钮上的文字（最多 %1 个字）：").arg(kMaxCaptionCharacters));
  dialog->setTextValue(board_.caption(cell));
  // The length limit goes on the dialog's own line edit, when one is found.
  if (auto* line = dialog->findChild<QLineEdit*>()) {
    line->setMaxLength(static_cast<int>(kMaxCaptionCharacters));
  }
  connect(dialog, &QInputDialog::textValueSelected, this,
          [this, cell](const QString& text) { setCaption(cell, text); });
  dialog->open();
}

void OwnBoard::setCaption(CellAddress cell, const QString& caption) {
  const QString trimmed = caption.trimmed();
  // Blank or unchanged captions write nothing: "  Bell " against a current "Bell" is skipped.
  if (trimmed.isEmpty() || trimmed == board_.caption(cell)) return;
  storeOrTell([this, cell, text = trimmed.toStdString()](UpdateStamps* stamps) {
    return file_.setCaption(cell, text, stamps);
  });
}

void OwnBoard::restore(CellAddress cell) {
  storeOrTell([this, cell](UpdateStamps* stamps) {
    // The hotkey field is left alone, so a restored cell keeps its key.
    return file_.clear(cell, {CellField::sound, CellField::caption}, stamps);
  });
}

void OwnBoard::editHotkey(CellAddress cell) {
  std::optional<Hotkey> current;
  // Only a cell whose last reading holds key text opens with a current key; any other cell opens
  // with none.
  if (const auto found = current_.cells.find(cell); found != current_.cells.end() && found->second.hotkey) {
    current = Hotkey::parse(QString::fromStdString(*found->second.hotkey));
  }
  auto* dialog = new HotkeyDialog(
      board_.caption(cell), current, hotkeyNote_ ? hotkeyNote_(cell) : QString(),
      [this, cell](const std::optional<Hotkey>& key) {
        setHotkey(cell, key ? std::optional(key->text()) : std::nullopt);
      },
      dialogOwner_);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

void OwnBoard::setHotkey(CellAddress cell, const std::optional<QString>& keyText) {
  storeOrTell([this, cell, text = keyText ? std::optional(keyText->toStdString()) : std::nullopt](
                  UpdateStamps* stamps) {
    return text ? file_.setHotkey(cell, *text, stamps) : file_.clear(cell, {CellField::hotkey}, stamps);
  });
}

void OwnBoard::storeOrTell(std::function<BoardWrite(UpdateStamps*)> write) {
  change<BoardWrite>(
      [write = std::move(write)](const std::atomic<bool>&, UpdateStamps* stamps) { return write(stamps); },
      [this](const BoardWrite& result) {
        if (result != BoardWrite::written) tell(QString::fromStdString(boardWriteMessage(result)));
      });
}

void OwnBoard::tell(const QString& message) {
  // The text is kept before the box opens, since open returns at once.
  lastMessage_ = message;
  auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Ravelko"), message,
                              QMessageBox::Ok, dialogOwner_);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

bool OwnBoard::eventFilter(QObject* watched, QEvent* event) {
  // Every other event goes on to the button untouched.
  if (event->type() != QEvent::DragEnter && event->type() != QEvent::Drop) return false;
  const auto cell = board_.cellOf(qobject_cast<QWidget*>(watched));
  // QDragEnterEvent derives from QDropEvent, so this one cast serves both event types.
  auto* drop = static_cast<QDropEvent*>(event);  // QDragEnterEvent is one
  const auto file = droppedFile(drop->mimeData());
  if (!cell || !file) return false;
  // Accepting DragEnter lets the drop follow; only Drop actually imports.
  drop->acceptProposedAction();
  if (event->type() == QEvent::Drop) importFile(*cell, *file);
  return true;
}

}  // namespace ravelko
