#include "audio/audio_player.h"

#include <utility>

namespace ravelko {

namespace {

// A clip's worker, and the last clip's winding down beside it: the first
// two clicks find theirs parked too.
constexpr std::size_t kParkedWorkers = 2;

}  // namespace

AudioPlayer::AudioPlayer(OutputFactory makeOutput, ClipOpener openClip)
    : makeOutput_(std::move(makeOutput)), openClip_(std::move(openClip)), workers_(kParkedWorkers) {}

AudioPlayer::~AudioPlayer() { removeCurrent(); }

void AudioPlayer::play(const std::string& path, double gainDb) {
  // The sounding clip falls silent before anything is known about path.
  // Its worker winds down while the new clip's worker starts, and is joined
  // before play returns: waiting for it first would cost every click the
  // old worker's wake-up and the GUI thread's own, a few hundred
  // microseconds.
  PlayerPtr previous = std::move(current_);
  if (previous) SilencePlayer(*previous);
  if (!path.empty()) {
    current_ = CreatePlayerForFile(path, workers_, makeOutput_, openClip_, gainDb);
    if (current_) NewPlay(*current_);
  }
  // Freeing players stuck earlier is no part of the new clip's start.
  reaper_.freeEnded();
  if (previous) reaper_.remove(std::move(previous));
}

void AudioPlayer::pause() {
  if (current_) SetPauseState(*current_, true);
}

void AudioPlayer::removeCurrent() {
  if (current_) reaper_.remove(std::move(current_));
}

}  // namespace ravelko
