// The process's one player slot: every play replaces the current clip.
#pragma once

#include <memory>

#include "audio/audio_output.h"
#include "audio/clip_player.h"
#include "audio/player.h"
#include "audio/player_reaper.h"
#include "audio/worker_threads.h"

namespace ravelko {

// Calls come from the GUI thread only, so the slot itself needs no lock.
class AudioPlayer final : public ClipPlayer {
 public:
  // Clips sound through outputs made by makeOutput, which the program picks
  // for its platform's sound system. Clips are opened by openClip: ordinary
  // files (ClipFile), unless a test hands in a double.
  explicit AudioPlayer(OutputFactory makeOutput, ClipOpener openClip = clipFileOpener());
  AudioPlayer(const AudioPlayer&) = delete;
  AudioPlayer& operator=(const AudioPlayer&) = delete;
  // Removes the current clip, as the exit sequence requires. A worker that
  // is stuck in the file system is not waited for (see PlayerReaper).
  ~AudioPlayer() override;

  void play(const std::string& path, double gainDb = 0.0) override;
  void pause() override;
  // Silences and frees the current clip, joining its threads; the slot is
  // empty afterwards. A player whose worker is stuck in the file system is
  // silenced and handed to the reaper instead, which joins it once it ends.
  void removeCurrent();

  // Removed players whose workers have not ended yet.
  std::size_t playersLeftToJoin() const { return reaper_.kept(); }

  // The player in the slot, or null when it is empty.
  const Player* current() const { return current_.get(); }

 private:
  OutputFactory makeOutput_;
  ClipOpener openClip_;
  // The clips' worker threads, kept parked between clips. Declared before
  // the players so that it outlives them: it joins its threads last.
  WorkerThreads workers_;
  // Keeps removed players whose workers are stuck; at exit, after the
  // destructor's body has handed it the current player, it makes the last call.
  PlayerReaper reaper_;
  PlayerPtr current_;
};

}  // namespace ravelko
