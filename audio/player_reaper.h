// Owns removed players whose workers are stuck in the file system (a read of
// a hung mount, say) until those workers end, so that neither a click nor
// the exit waits for the kernel.
#pragma once

#include <vector>

#include "audio/player.h"

namespace ravelko {

// Used from one thread (the GUI thread).
class PlayerReaper {
 public:
  PlayerReaper() = default;
  PlayerReaper(const PlayerReaper&) = delete;
  PlayerReaper& operator=(const PlayerReaper&) = delete;
  // The end of the process: every player kept here is given one more
  // chance (RemovePlayerUnlessStuck: its worker is joined if it has ended
  // or ends while outside the file system); one still stuck is abandoned to
  // the process's end (AbandonPlayer), since waiting for a hung mount could
  // keep the program from ever exiting.
  ~PlayerReaper();

  // Silences player at once and frees it, or keeps it here while its worker
  // is stuck.
  void remove(PlayerPtr player);
  // Frees the kept players whose workers have ended since.
  void freeEnded();
  // How many players are kept.
  std::size_t kept() const { return kept_.size(); }

 private:
  std::vector<PlayerPtr> kept_;
};

}  // namespace ravelko
