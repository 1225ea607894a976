// The window's right-click menu: anywhere on the window but the playlist it
// holds the sound menu, whose choices go straight to the SoundController,
// which applies them from the next clip and saves them. A control may put
// items of its own first (a board cell: its sound and caption).
#pragma once

#include <QMenu>
#include <functional>

#include "sound/sound_controller.h"
#include "ui/main_window.h"

namespace ravelko {

// Adds the sound menu's items (output, chat microphone, its microphone,
// volume) to menu. REQUIRES: sound outlives the menu.
void addSoundItems(QMenu* menu, SoundController& sound);

enum class WidgetMenu {
  kNone,         // the widget adds nothing: the sound menu alone
  kBeforeSound,  // the widget's items, a separator, then the sound menu
  kOwn,          // the widget's items alone
};
// Given the control under the pointer and the menu being made, adds that
// control's own items, if any.
using WidgetItems = std::function<WidgetMenu(QWidget* under, QMenu* menu)>;

// REQUIRES: sound outlives window's menus (both live until the exit sequence).
void installWindowMenu(MainWindow& window, SoundController& sound, WidgetItems widgetItems = {});

}  // namespace ravelko
