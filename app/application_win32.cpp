/*
 * Windows start-up and exit of the board. start() builds the window, then the file dialogs, the
 * effect board, its hotkeys and the customised board, and wires them together: OwnBoard tells
 * BoardHotkeys which cells are shown and when the key dialog opens or closes, and BoardHotkeys
 * reports refusals back. The window's dropped files, hotkeys, copy-data requests and right-clicks
 * are routed to these objects. Requests from a command process are answered through a
 * BoardCommands built for each message. finish() tears the parts down in a fixed order before the
 * player's clip is removed.
 */
#include "app/application_win32.h"

#include "app/board_commands_win32.h"
#include "app/window_loader_win32.h"
#include "audio/wasapi/wasapi_output.h"
#include "links/link_controls.h"
#include "platform/encoding.h"
#include "platform/external_libraries.h"
#include "platform/wide_text.h"
#include "skin/skin_installer.h"

namespace ravelko {
namespace {
constexpr int kProgramSkin = 10;
}  // namespace

// routing_ is declared before player_, so it is already constructed when the outputs are bound to
// it, and the sound menu later changes that same routing.
Application::Application(HINSTANCE instance)
    : instance_(instance), player_(wasapiOutputs(routing_)) {}

void Application::start() {
  window_ = loadMainWindow(instance_);
  dialog_ = std::make_unique<OpenFileDialog>(window_->handle());
  panel_ = std::make_unique<PlaylistPanel>(*window_, playlist_, player_,
                                           [this] { return dialog_->choose(); });
  board_ = std::make_unique<EffectBoard>(*window_, player_);
  keys_ = std::make_unique<BoardHotkeys>(window_->handle(), *board_);
  soundDialog_ = std::make_unique<OpenFileDialog>(window_->handle(), OpenFileDialog::kSoundTypes);
  ownBoard_ = std::make_unique<OwnBoard>(*board_, *window_, [this]() -> std::optional<std::string> {
    if (const auto chosen = soundDialog_->choose()) return utf8FromText(*chosen);
    return std::nullopt;
  });
  ownBoard_->onShown([this](const BoardCustomisation& cells) { keys_->bind(cells); });
  ownBoard_->onHotkeyNote([this](CellAddress cell) { return keys_->refusal(cell); });
  // While the key dialog is open every hotkey is released, so a key pressed into the dialog does
  // not also fire a cell; on close the keys are bound again from the current customisation.
  ownBoard_->onKeyDialog([this](bool open) {
    if (open) {
      keys_->releaseAll();
    } else {
      keys_->bind(ownBoard_->current());
    }
  });
  keys_->onRefused([this](CellAddress, const std::wstring& why) { ownBoard_->tell(utf8FromWide(why)); });
  window_->onDropFiles([this](HWND under, const std::vector<std::string>& files) {
    ownBoard_->dropped(under, files);
  });
  window_->onHotkey([this](int id) { keys_->pressed(id); });
  window_->onCopyData([this](HWND sender, const COPYDATASTRUCT& data) {
    // A fresh set of command handlers is built for each request.
    return answerCommand(window_->handle(), sender, data, commands());
  });
  bindLinkControls(*window_, links_);
  onCreated();
  ownBoard_->start();
  // The host's sound choices are read beside the first clicks; the
  // playlist keeps the right-click to itself, as a list box does.
  sound_ = std::make_unique<SoundMenu>(routing_, soundSettingsPath());
  window_->onContextMenu([this](HWND under, POINT at) { openMenu(under, at); });
  window_->showCentred();
}

void Application::onCreated() {
  SkinInstaller().installAndApply(kProgramSkin);
  panel_->fillAtStartup();
}

void Application::openMenu(HWND under, POINT at) {
  if (under == window_->control(textFromUtf8("列表框1"))) return;
  SoundMenu::LentItems cellItems;
  cellItems.add = [this, under](HMENU menu, UINT firstId) {
    // Action cells (pause, pin) show their own items only.
    return ownBoard_->addCellItems(under, menu, firstId) != OwnBoard::CellItems::kActionCell;
  };
  cellItems.chosen = [this](UINT offset) { ownBoard_->chosen(offset); };
  sound_->open(window_->handle(), at, cellItems);
}

BoardCommands Application::commands() {
  BoardCommands commands;
  commands.cells = [this] {
    std::vector<BoardCell> cells;
    // Cells are listed in row-major order with rows and columns counted from 1; with 3 columns,
    // for instance, cell (2,1) is the fourth entry.
    for (int row = 1; row <= kBoardRows; ++row) {
      for (int column = 1; column <= kBoardColumns; ++column) {
        BoardCell cell;
        cell.row = row;
        cell.column = column;
        // A cell without a button keeps an empty caption, and at most 63 characters of a caption
        // are read into the buffer.
        if (HWND button = board_->button({row, column})) {
          wchar_t caption[64] = {};
          GetWindowTextW(button, caption, 64);
          cell.caption = utf8FromWide(caption);
        }
        const auto own = ownBoard_->current().find({row, column});
        // Only a cell with an entry in the customisation gets a hotkey; an entry without one gives
        // an empty string.
        if (own != ownBoard_->current().end()) cell.hotkey = own->second.hotkey.value_or("");
        cells.push_back(cell);
      }
    }
    return cells;
  };
  commands.click = [this](int row, int column) { board_->click({row, column}); };
  commands.pause = [this] { player_.pause(); };
  commands.raise = [this] {
    ShowWindow(window_->handle(), SW_RESTORE);
    SetForegroundWindow(window_->handle());
  };
  return commands;
}

void Application::finish() {
  sound_.reset();     // a pending change of the settings is written
  ownBoard_.reset();  // a change of board.ini asked for is written
  keys_.reset();   // the keys are given back
  releaseExternalLibraries();
  player_.removeCurrent();
}

}  // namespace ravelko
