// The sound menu: a right-click anywhere on the window but the playlist
// opens it. Its choices go straight to the SoundController, which applies
// them from the next clip and saves them.
#pragma once

#include "app/sound_controller.h"
#include "ui/main_window.h"

namespace ravelko {

// REQUIRES: sound outlives window's menus (both live until the exit sequence).
void installSoundMenu(MainWindow& window, SoundController& sound);

}  // namespace ravelko
