/*
 * Turns a cell's action and sound into what a click does: play a clip, pause, or pin the window.
 */
#include "effects/cell_click.h"

namespace ravelko {

void CellSound::take(CellAction action, const CellCustomisation& own, bool gone) {
  // Reset first, so a cell whose own sound was removed or is gone plays the shipped clip at 0 dB.
  ownSound.reset();
  gainDb = 0.0;
  if (action == CellAction::Clip && own.sound && !gone) {
    ownSound = *own.sound;
    gainDb = own.gainDb.value_or(0.0);
  }
}

void clickCell(CellAction action, const CellSound& sound, ClipPlayer& player,
               const std::function<std::string()>& runDirectory,
               const std::function<void(bool)>& pin) {
  switch (action) {
    case CellAction::Clip:
      if (sound.ownSound) {
        player.play(*sound.ownSound, sound.gainDb);
      } else {
        // The folder is asked for at each click: "/app" + "/鼓声.mp3" plays "/app/鼓声.mp3".
        player.play(runDirectory() + sound.shippedClip);
      }
      break;
    case CellAction::Pause:
      player.pause();
      break;
    case CellAction::PinOn:
      pin(true);
      break;
    case CellAction::PinOff:
      pin(false);
      break;
  }
}

}  // namespace ravelko
