#include "app/application.h"

#include "app/main_window_loader.h"
#include "sound/sound_menu.h"
#include "links/link_controls.h"
#include "platform/encoding.h"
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
  board_ = std::make_unique<EffectBoard>(*window_, player_);
  soundChooser_ = std::make_unique<DialogFileChooser>(window_.get());
  ownBoard_ = std::make_unique<OwnBoard>(*board_, window_.get(), [this]() -> std::optional<std::string> {
    if (const auto chosen = soundChooser_->choose()) return utf8FromText(*chosen);
    return std::nullopt;
  });
  bindLinkControls(*window_, links_);
  keys_ = std::make_unique<GlobalHotkeys>();
  boardKeys_ = std::make_unique<BoardHotkeys>(*board_, *keys_);
  ownBoard_->onShown([this](const BoardCustomisation& cells) { boardKeys_->bind(cells); });
  ownBoard_->onHotkeyNote([this](CellAddress cell) {
    const QString refusal = boardKeys_->refusal(cell);
    return refusal.isEmpty() ? boardKeys_->unavailable() : refusal;
  });
  boardKeys_->onRefused([this](CellAddress, const QString& why) { ownBoard_->tell(why); });
  onCreated();
  ownBoard_->start();
  // The host's sound choices are in force before the first click.
  sound_ = std::make_unique<SoundController>(routing_, soundSettingsPath());
  sound_->start();
  installWindowMenu(*window_, *sound_, [this](QWidget* under, QMenu* menu) {
    switch (ownBoard_->addCellItems(under, menu)) {
      case OwnBoard::CellItems::kClipCell:
        return WidgetMenu::kBeforeSound;
      case OwnBoard::CellItems::kActionCell:
        return WidgetMenu::kOwn;
      case OwnBoard::CellItems::kNone:
        break;
    }
    return WidgetMenu::kNone;
  });
  window_->showCentred();
}

void Application::onCreated() {
  SkinInstaller().installAndApply(kProgramSkin);
  panel_->fillAtStartup();
}

void Application::serveCommands(std::optional<ControlListener> listener) {
  if (listener) {
    // --list shows each cell's key as board.ini holds it.
    auto hotkey = [this](int row, int column) {
      const auto found = ownBoard_->current().find(CellAddress{row, column});
      return found != ownBoard_->current().end() ? found->second.hotkey.value_or("") : std::string();
    };
    commands_ = std::make_unique<ControlServer>(std::move(*listener),
                                                windowBoardCommands(*window_, hotkey));
  }
}

void Application::finish() {
  // Commands from now on hear at once that no board is running, and a new
  // start may take the session, while the rest of the exit runs.
  commands_.reset();
  releaseExternalLibraries();
  player_.removeCurrent();
  if (sound_) sound_->finish();
  // The board's worker writes what the host changed last, then ends; the
  // keys are given back.
  ownBoard_.reset();
  boardKeys_.reset();
  keys_.reset();
}

}  // namespace ravelko
