#include "audio/audio_player.h"

#include <utility>

#include "audio/pulse_output.h"

namespace ravelko {

AudioPlayer::AudioPlayer() : AudioPlayer(pulseOutputs()) {}

AudioPlayer::AudioPlayer(OutputFactory makeOutput) : makeOutput_(std::move(makeOutput)) {}

AudioPlayer::~AudioPlayer() { removeCurrent(); }

void AudioPlayer::play(const Text& path) {
  // The sounding clip falls silent before anything is known about path.
  removeCurrent();
  if (path.empty()) return;
  current_ = CreatePlayer(fileListOf(path), 1, makeOutput_);
  if (current_) NewPlay(*current_);
}

void AudioPlayer::pause() {
  if (current_) SetPauseState(*current_, true);
}

void AudioPlayer::removeCurrent() { RemovePlayer(std::move(current_)); }

}  // namespace ravelko
