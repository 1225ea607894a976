#include "app/application_win32.h"

#include <set>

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

Application::Application(HINSTANCE instance)
    : instance_(instance), player_(wasapiOutputs(routing_)) {}

void Application::start() {
  window_ = loadMainWindow(instance_);
  dialog_ = std::make_unique<OpenFileDialog>(window_->handle());
  panel_ = std::make_unique<PlaylistPanel>(*window_, playlist_, player_,
                                           [this] { return dialog_->choose(); });
  board_ = std::make_unique<EffectBoard>(*window_, player_);
  keys_ = std::make_unique<BoardHotkeys>(window_->handle(), *board_);
  window_->onHotkey([this](int id) { keys_->pressed(id); });
  window_->onCopyData([this](HWND sender, const COPYDATASTRUCT& data) {
    return answerCommand(window_->handle(), sender, data, commands());
  });
  bindLinkControls(*window_, links_);
  onCreated();
  showOwnBoard();
  // The host's sound choices are read beside the first clicks; the
  // playlist keeps the right-click to itself, as a list box does.
  sound_ = std::make_unique<SoundMenu>(routing_, soundSettingsPath());
  window_->onContextMenu([this](HWND under, POINT at) {
    if (under != window_->control(textFromUtf8("列表框1"))) sound_->open(window_->handle(), at);
  });
  window_->showCentred();
}

void Application::onCreated() {
  SkinInstaller().installAndApply(kProgramSkin);
  panel_->fillAtStartup();
}

void Application::showOwnBoard() {
  files_.post([this](const std::atomic<bool>&) {
    auto cells = std::make_shared<BoardCustomisation>(boardFile_.readAll());
    // A sound of the host's that is gone plays the shipped clip.
    auto missing = std::make_shared<std::set<CellAddress>>();
    for (const auto& [cell, own] : *cells) {
      if (own.sound && GetFileAttributesW(wideFromUtf8(*own.sound).c_str()) == INVALID_FILE_ATTRIBUTES) {
        missing->insert(cell);
      }
    }
    window_->post([this, cells, missing] {
      board_->show(*cells, *missing);
      keys_->bind(*cells);
      ownCells_ = *cells;
    });
  });
}

BoardCommands Application::commands() {
  BoardCommands commands;
  commands.cells = [this] {
    std::vector<BoardCell> cells;
    for (int row = 1; row <= kBoardRows; ++row) {
      for (int column = 1; column <= kBoardColumns; ++column) {
        BoardCell cell;
        cell.row = row;
        cell.column = column;
        if (HWND button = board_->button({row, column})) {
          wchar_t caption[64] = {};
          GetWindowTextW(button, caption, 64);
          cell.caption = utf8FromWide(caption);
        }
        const auto own = ownCells_.find({row, column});
        if (own != ownCells_.end()) cell.hotkey = own->second.hotkey.value_or("");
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
  sound_.reset();  // a pending change of the settings is written
  keys_.reset();   // the keys are given back
  releaseExternalLibraries();
  player_.removeCurrent();
}

}  // namespace ravelko
