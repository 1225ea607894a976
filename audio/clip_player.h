// What the effect board and the playlist panel need of the one player.
#pragma once

#include <string>

namespace ravelko {

// Calls come from the GUI thread only.
class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;
  // Silences the current clip, then starts the clip at path (as the file
  // system names it: UTF-8, never the program's GBK Text) once, its samples
  // scaled by gainDb (a host's sound's loudness correction; the shipped
  // clips and the playlist's songs play at 0 dB). An empty path plays
  // nothing. Returns once the clip has started.
  virtual void play(const std::string& path, double gainDb = 0.0) = 0;
  // Pauses the current clip at once; does nothing when none is playing.
  virtual void pause() = 0;
};

}  // namespace ravelko
