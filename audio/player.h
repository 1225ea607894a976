// The playback engine under the process's one player slot: a player plays a
// list of files a number of passes, on a worker thread it is handed.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "audio/audio_output.h"
#include "audio/decode/clip_file.h"
#include "audio/worker_threads.h"
#include "platform/text.h"

namespace ravelko {

enum class PlayerState { kStopped, kPlaying, kPaused };

class Player;
// Owns a player; dropping it removes the player as RemovePlayer does.
struct PlayerDeleter {
  void operator()(Player* player) const;
};
using PlayerPtr = std::unique_ptr<Player, PlayerDeleter>;

// A Stopped player for the paths in fileList (GBK Text, each turned into
// the file system's name as it is read; each path followed by a zero byte,
// and one more zero byte after the last), played repeatCount passes
// (0: endlessly) on a thread of threads, sounding through outputs made by
// makeOutput, its files opened by openClip (by default ClipFile::open),
// every sample scaled by gainDb (saturating; 0 leaves them untouched).
// Nothing when the list holds no path or an entry lacks its zero byte.
// REQUIRES: threads outlives the player (or the player is abandoned).
PlayerPtr CreatePlayer(const Text& fileList, int repeatCount, WorkerThreads& threads,
                       OutputFactory makeOutput, ClipOpener openClip = clipFileOpener(),
                       double gainDb = 0.0);

// The same for the one file at path (as the file system names it), played
// once: how the slot plays a click's clip, with no list to pack and parse
// back. Nothing when path is empty.
PlayerPtr CreatePlayerForFile(const std::string& path, WorkerThreads& threads,
                              OutputFactory makeOutput, ClipOpener openClip = clipFileOpener(),
                              double gainDb = 0.0);

// Makes the player Playing and starts its current entry from its first frame
// on a worker thread, which opens the file and tells its format by its
// content (clip_decoder.h): the calling thread never waits on the file
// system. An entry that cannot be opened, or is no ordinary
// file, ends at once in silence and the player becomes Stopped again. A
// player that is not Stopped is left alone. The three reserved arguments are
// always zero.
void NewPlay(Player& player, int reserved1 = 0, int reserved2 = 0, int reserved3 = 0);

// true: Playing becomes Paused, the device stops at once and no more audio
// is handed to it. false: Paused becomes Playing. Otherwise nothing happens.
void SetPauseState(Player& player, bool paused);

// Silences the player at once: its output is reset, so it makes no sound,
// every wait of its worker ends and every later call on the output fails.
// The worker winds down by itself; the player must still be removed, which
// then only waits for that.
void SilencePlayer(Player& player);

// Silences the player at once, joins its worker and frees it. The
// player's output is never touched again. Bounded even when the device or
// the sound server has stalled, because every output wait ends on reset;
// not when the file system hangs, which RemovePlayerUnlessStuck allows for.
void RemovePlayer(PlayerPtr player);

// Silences the player at once, as RemovePlayer does, and frees it once its
// worker has ended, unless the worker is stuck: inside one file-system call
// (open or read of a hung mount, say) for longer than a short patience
// (100 ms). Such a call may never return, and no caller waits for it.
// Returns null once the player is freed, or the player, still owned and
// silent, when its worker is stuck; it must then be kept until workerEnded
// says so, and freed after that (see PlayerReaper).
PlayerPtr RemovePlayerUnlessStuck(PlayerPtr player);

// True once the player's worker (if it ever had one) has ended.
bool workerEnded(const Player& player);

// For the end of the process only: gives up a silenced player whose worker
// is still inside a file-system call. The player is never freed (and its
// worker never joined), so the worker cannot touch freed
// memory if its call returns, and the process ends without waiting for the
// kernel.
void AbandonPlayer(PlayerPtr player);

PlayerState stateOf(const Player& player);

// Waits until the player is Stopped (its clip has ended, however it ended)
// or limit has passed; true when it is Stopped. Woken by the player, never
// by polling. For callers that may wait (tests, benchmarks): never the GUI
// thread.
bool WaitUntilStopped(const Player& player, std::chrono::milliseconds limit);

}  // namespace ravelko
