// The process's life on Windows: start-up up to the first display of the
// window, and the exit sequence after the message loop has ended.
#pragma once

#include <windows.h>

#include <memory>

#include "app/sound_menu_win32.h"
#include "audio/audio_player.h"
#include "audio/sound_route.h"
#include "effects/board_hotkeys_win32.h"
#include "effects/effect_board_win32.h"
#include "effects/own_board_win32.h"
#include "links/link_launcher.h"
#include "playlist/open_file_dialog_win32.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_panel_win32.h"
#include "remote/board_commands.h"
#include "ui/main_window_win32.h"

namespace ravelko {

class Application {
 public:
  explicit Application(HINSTANCE instance);

  // Builds the window hidden (or stops with the fatal error), binds every
  // control's handler, runs the created event, then shows the window.
  // REQUIRES: the current directory is RunDirectory; GUI thread.
  void start();
  HWND window() const { return window_ ? window_->handle() : nullptr; }
  // The exit sequence: releases the skinning library, then removes the
  // player's current clip.
  void finish();

 private:
  // The created event: first the skin, then the playlist.
  void onCreated();
  // The right-click menu: a cell's own items, then the sound's.
  void openMenu(HWND under, POINT at);
  // What a command may do to the board (board_commands_win32.h).
  BoardCommands commands();

  HINSTANCE instance_;
  std::shared_ptr<SoundRouting> routing_ = std::make_shared<SoundRouting>();
  AudioPlayer player_;
  LinkLauncher links_;
  PlaylistFile playlist_{PlaylistFile::defaultPath()};
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<OpenFileDialog> dialog_;
  std::unique_ptr<OpenFileDialog> soundDialog_;
  std::unique_ptr<EffectBoard> board_;
  std::unique_ptr<BoardHotkeys> keys_;
  std::unique_ptr<OwnBoard> ownBoard_;
  std::unique_ptr<PlaylistPanel> panel_;
  std::unique_ptr<SoundMenu> sound_;
};

}  // namespace ravelko
