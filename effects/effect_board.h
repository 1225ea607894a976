// Binds the 49 cells of the first page to their actions: play a clip from
// the program's folder, pause, pin the window, release it.
#pragma once

#include <functional>

#include "audio/clip_player.h"
#include "platform/text.h"
#include "ui/main_window.h"

namespace ravelko {

// The board keeps no state: each handler reads RunDirectory afresh (through
// runDirectory), joins the cell's clip to it and calls the player; nothing
// is tested before the call. pin receives true for "置顶", false for
// "取消置顶".
void bindEffectBoard(MainWindow& window, ClipPlayer& player,
                     std::function<Text()> runDirectory, std::function<void(bool)> pin);

// The same with the program's real folder and window pinning.
void bindEffectBoard(MainWindow& window, ClipPlayer& player);

}  // namespace ravelko
