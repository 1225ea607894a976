#include "app/application_win32.h"

#include "app/window_loader_win32.h"
#include "audio/wasapi/wasapi_output.h"
#include "links/link_controls.h"
#include "platform/external_libraries.h"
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
  bindLinkControls(*window_, links_);
  onCreated();
  window_->showCentred();
}

void Application::onCreated() {
  SkinInstaller().installAndApply(kProgramSkin);
  panel_->fillAtStartup();
}

void Application::finish() {
  releaseExternalLibraries();
  player_.removeCurrent();
}

}  // namespace ravelko
