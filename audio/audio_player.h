// The process's one player slot: every play replaces the current clip.
#pragma once

#include <memory>

#include "audio/audio_output.h"
#include "audio/clip_player.h"
#include "audio/player.h"

namespace ravelko {

// Calls come from the GUI thread only, so the slot itself needs no lock.
class AudioPlayer final : public ClipPlayer {
 public:
  // Clips sound through outputs made by makeOutput; by default the sound
  // server's default sink (see pulse_output.h).
  AudioPlayer();
  explicit AudioPlayer(OutputFactory makeOutput);
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;
  // Removes the current clip, as the exit sequence requires.
  ~AudioPlayer() override;

  void play(const Text& path) override;
  void pause() override;
  // Silences and frees the current clip, joining its threads; the slot is
  // empty afterwards.
  void removeCurrent();

  // The player in the slot, or null when it is empty.
  const Player* current() const { return current_.get(); }

 private:
  OutputFactory makeOutput_;
  PlayerPtr current_;
};

}  // namespace ravelko
