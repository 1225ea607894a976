#include "audio/player_reaper.h"

#include <algorithm>
#include <utility>

namespace ravelko {

PlayerReaper::~PlayerReaper() {
  for (PlayerPtr& player : kept_) AbandonPlayer(RemovePlayerUnlessStuck(std::move(player)));
}

void PlayerReaper::remove(PlayerPtr player) {
  // Made room for first, so that keeping the player cannot fail afterwards.
  kept_.reserve(kept_.size() + 1);
  if (PlayerPtr stuck = RemovePlayerUnlessStuck(std::move(player))) kept_.push_back(std::move(stuck));
}

void PlayerReaper::freeEnded() {
  // An ended worker is joined at once when its player is freed.
  std::erase_if(kept_, [](const PlayerPtr& player) { return workerEnded(*player); });
}

}  // namespace ravelko
