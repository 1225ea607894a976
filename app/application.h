// The process's life: start-up up to the first display of the window, and
// the exit sequence after the message loop has ended.
#pragma once

#include <memory>

#include "audio/audio_player.h"
#include "links/link_launcher.h"
#include "playlist/file_chooser.h"
#include "playlist/playlist_file.h"
#include "playlist/playlist_panel.h"
#include "ui/main_window.h"

namespace ravelko {

class Application {
 public:
  // Builds the window hidden (or stops with the fatal error), binds every
  // control's handler, runs the created event, then shows the window.
  // REQUIRES: a QApplication exists; the current directory is RunDirectory.
  void start();
  // The exit sequence: releases the skinning library, then removes the
  // player's current clip.
  void finish();

 private:
  // The created event: first the skin, then the playlist.
  void onCreated();

  AudioPlayer player_;
  LinkLauncher links_;
  PlaylistFile playlist_{PlaylistFile::defaultPath()};
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<DialogFileChooser> chooser_;
  std::unique_ptr<PlaylistPanel> panel_;
};

}  // namespace ravelko
