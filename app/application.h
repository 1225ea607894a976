// The process's life: start-up up to the first display of the window, and
// the exit sequence after the message loop has ended.
#pragma once

#include <memory>
#include <optional>

#include "sound/sound_controller.h"
#include "audio/audio_player.h"
#include "audio/pulse/pulse_output.h"
#include "effects/effect_board.h"
#include "effects/board_hotkeys.h"
#include "effects/own_board.h"
#include "hotkeys/global_hotkeys.h"
#include "links/link_launcher.h"
#include "playlist/file_chooser.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_panel.h"
#include "remote/control_server.h"
#include "ui/main_window.h"

namespace ravelko {

class Application {
 public:
  // Builds the window hidden (or stops with the fatal error), binds every
  // control's handler, runs the created event, then shows the window.
  // REQUIRES: a QApplication exists; the current directory is RunDirectory.
  void start();
  // The exit sequence: stops taking commands, releases the skinning library,
  // removes the player's current clip, then unloads the chat microphone.
  void finish();
  // Takes commands from the session's control socket, when this board holds
  // it. REQUIRES: start() has run.
  void serveCommands(std::optional<ControlListener> listener);

 private:
  // The created event: first the skin, then the playlist.
  void onCreated();

  std::shared_ptr<SoundRouting> routing_ = std::make_shared<SoundRouting>();
  AudioPlayer player_{pulseOutputs(routing_)};
  LinkLauncher links_;
  PlaylistFile playlist_{PlaylistFile::defaultPath()};
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<DialogFileChooser> chooser_;
  std::unique_ptr<DialogFileChooser> soundChooser_;
  std::unique_ptr<EffectBoard> board_;
  std::unique_ptr<OwnBoard> ownBoard_;
  std::unique_ptr<GlobalHotkeys> keys_;
  std::unique_ptr<BoardHotkeys> boardKeys_;
  std::unique_ptr<PlaylistPanel> panel_;
  std::unique_ptr<SoundController> sound_;
  std::unique_ptr<ControlServer> commands_;  // destroyed first: its handlers use the window
};

}  // namespace ravelko
