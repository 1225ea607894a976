// The playback engine under the process's one player slot: a player plays a
// list of files a number of passes, each clip on a worker thread of its own.
#pragma once

#include <memory>

#include "audio/audio_output.h"
#include "platform/text.h"

namespace ravelko {

enum class PlayerState { kStopped, kPlaying, kPaused };

class Player;
// Owns a player; dropping it removes the player as RemovePlayer does.
struct PlayerDeleter {
  void operator()(Player* player) const;
};
using PlayerPtr = std::unique_ptr<Player, PlayerDeleter>;

// A file list as the engine takes it: each path followed by a zero byte, and
// one more zero byte after the last.
Text fileListOf(const Text& path);

// A Stopped player for the paths in fileList, played repeatCount passes
// (0: endlessly), sounding through outputs made by makeOutput. Nothing when
// the list holds no path.
PlayerPtr CreatePlayer(const Text& fileList, int repeatCount,
                                     OutputFactory makeOutput);

// Opens the current entry on the calling thread and, if it opened, starts it
// from its first frame on a worker thread and makes the player Playing. A
// player that is not Stopped is left alone. The three reserved arguments are
// always zero.
void NewPlay(Player& player, int reserved1 = 0, int reserved2 = 0, int reserved3 = 0);

// true: Playing becomes Paused, the device stops at once and no more audio
// is handed to it. false: Paused becomes Playing. Otherwise nothing happens.
void SetPauseState(Player& player, bool paused);

// Silences the player at once, joins all of its threads and frees it. The
// player's output is never touched again. Bounded even when the device or
// the sound server has stalled, because every output wait ends on reset.
void RemovePlayer(PlayerPtr player);

PlayerState stateOf(const Player& player);

}  // namespace ravelko
