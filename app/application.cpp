#include "app/application.h"

#include "app/main_window_loader.h"
#include "app/sound_menu.h"
#include "effects/effect_board.h"
#include "links/link_controls.h"
#include "platform/external_libraries.h"
#include "remote/window_board.h"
#include "skin/skin_installer.h"

namespace ravelko {
namespace {
constexpr int kProgramSkin = 10;
}  // namespace

void Application::start() {
  window_ = loadMainWindow();
  chooser_ = std::make_unique<DialogFileChooser>(window_.get());
  panel_ = std::make_unique<PlaylistPanel>(*window_, playlist_, player_, *chooser_);
  bindEffectBoard(*window_, player_);
  bindLinkControls(*window_, links_);
  onCreated();
  // The host's sound choices are in force before the first click.
  sound_ = std::make_unique<SoundController>(routing_, soundSettingsPath());
  sound_->start();
  installSoundMenu(*window_, *sound_);
  window_->showCentred();
}

void Application::onCreated() {
  SkinInstaller().installAndApply(kProgramSkin);
  panel_->fillAtStartup();
}

void Application::serveCommands(std::optional<ControlListener> listener) {
  if (listener) {
    commands_ =
        std::make_unique<ControlServer>(std::move(*listener), windowBoardCommands(*window_));
  }
}

void Application::finish() {
  // Commands from now on hear at once that no board is running, and a new
  // start may take the session, while the rest of the exit runs.
  commands_.reset();
  releaseExternalLibraries();
  player_.removeCurrent();
  if (sound_) sound_->finish();
}

}  // namespace ravelko
