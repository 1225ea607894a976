#include "app/application_win32.h"

#include <set>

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
    });
  });
}

void Application::finish() {
  sound_.reset();  // a pending change of the settings is written
  keys_.reset();   // the keys are given back
  releaseExternalLibraries();
  player_.removeCurrent();
}

}  // namespace ravelko
