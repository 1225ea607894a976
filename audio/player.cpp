// Threading and locking protocol of a player.
//
//  1. A player has at most one worker job at a time, handed by NewPlay on
//     the GUI thread to one of the slot's kept threads (WorkerThreads) and
//     joined either by the next NewPlay (once the clip has ended) or by
//     whoever removes the player: after the join none of the player's code
//     runs on that thread. Nothing else joins it; only AbandonPlayer, at the
//     end of the process, leaves a stuck one to the process's end.
//  2. Everything that touches the file system runs on the worker: opening
//     the file, telling its format, decoding it, closing it. The GUI thread never waits on a
//     file or a FIFO, and on a hung mount no longer than kStuckAfter (step
//     5). The worker brackets each such call for fileCalls_ (FileCallWatch).
//  3. mutex_ guards state_, removing_, fileCalls_, fileCallSince_ and
//     ended_. The worker never calls the output or the file system while
//     holding mutex_, so the GUI thread is never kept waiting for mutex_ by
//     either.
//  4. Pause: SetPauseState takes mutex_, turns Playing into Paused and pauses
//     the device while still holding it, so the worker cannot finish the clip
//     between the state check and the device pause. Before every write and
//     before the drain, the worker waits on changed_ while the state is
//     Paused; it hands the device nothing while paused.
//  5. Removal: sets removing_ under mutex_ (and stop_ for the worker's
//     lock-free checks), wakes changed_, then resets the output. reset ends
//     every wait of the output at once and makes every later call fail, and
//     the decoders (clip_decoder.h: the MPEG search and feed, and libsndfile,
//     whose every read goes through the clip) check stop_ between reads, so
//     outside the file system the worker runs to its end in bounded time. RemovePlayer
//     then joins it. RemovePlayerUnlessStuck waits on changed_ until the
//     worker has ended, or has been inside one file-system call for
//     kStuckAfter; in the second case it hands the player back to be joined
//     later (PlayerReaper). Either way the output is destroyed only after
//     the join: a removed player never touches the device again, and its
//     reset output makes no sound meanwhile.
//  6. The worker alone sets Stopped at the end of the last clip, after the
//     device has been closed, and sets ended_ as the last thing it does;
//     it then wakes changed_, on which WaitUntilStopped sleeps.
//  7. Nothing thrown on the worker leaves it: whatever a clip throws (out of
//     memory, say) ends that clip in silence, like any other failure. A read
//     that throws inside libsndfile is caught in its callback and thrown
//     again once the library has returned (sndfile_clip_decoder.cpp).
#include "audio/player.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "audio/decode/clip_decoder.h"
#include "audio/decode/clip_file.h"
#include "audio/sample_gain.h"
#include "platform/encoding.h"
#include "platform/mutex.h"

namespace ravelko {

class Player final : private FileCallWatch {
 public:
  Player(std::vector<std::string> files, int repeatCount, WorkerThreads& threads,
         std::unique_ptr<AudioOutput> output, ClipOpener openClip, double gainDb)
      : files_(std::move(files)),
        repeatCount_(repeatCount),
        threads_(threads),
        openClip_(std::move(openClip)),
        gain_(gainDb),
        output_(std::move(output)) {}
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player() override { remove(); }

  void newPlay() EXCLUDES(mutex_);
  void setPauseState(bool paused) EXCLUDES(mutex_);
  void silence() EXCLUDES(mutex_);
  void remove() EXCLUDES(mutex_);
  bool waitUntilEndedUnlessStuck() EXCLUDES(mutex_);
  bool ended() const EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return ended_;
  }
  bool waitUntilStopped(std::chrono::milliseconds limit) const EXCLUDES(mutex_) {
    const auto until = std::chrono::steady_clock::now() + limit;
    MutexLock lock(mutex_);
    while (state_ != PlayerState::kStopped) {
      if (lock.waitUntil(changed_, until) == std::cv_status::timeout) {
        return state_ == PlayerState::kStopped;
      }
    }
    return true;
  }
  PlayerState state() const EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return state_;
  }

 private:
  void enteringFileCall() override EXCLUDES(mutex_);
  void leftFileCall() override EXCLUDES(mutex_);
  void run() EXCLUDES(mutex_);
  void playEntries() EXCLUDES(mutex_);
  void playClip(ClipSource& clip) EXCLUDES(mutex_);
  bool decodeToOutput(ClipDecoder& decoder) EXCLUDES(mutex_);
  bool waitWhilePaused() EXCLUDES(mutex_);
  bool advance();

  const std::vector<std::string> files_;  // as the file system names them
  const int repeatCount_;
  WorkerThreads& threads_;
  const ClipOpener openClip_;
  // Owned by whichever thread may start the clip: the GUI thread while no
  // worker runs, the worker while it does.
  // gain_ keeps the worker's scaled block between writes.
  std::size_t position_ = 0;
  int passesDone_ = 0;
  SampleGain gain_;
  const std::unique_ptr<AudioOutput> output_;

  mutable Mutex mutex_;
  mutable std::condition_variable changed_;
  PlayerState state_ GUARDED_BY(mutex_) = PlayerState::kStopped;
  bool removing_ GUARDED_BY(mutex_) = false;
  int fileCalls_ GUARDED_BY(mutex_) = 0;  // nested calls count
  std::chrono::steady_clock::time_point fileCallSince_ GUARDED_BY(mutex_);
  bool ended_ GUARDED_BY(mutex_) = true;
  std::atomic<bool> stop_{false};
  WorkerJob worker_;  // the GUI thread's only
};

namespace {

// A file-system call on a local disk or a live mount returns within
// milliseconds; one that has taken this long is waiting on a hung mount or
// a dead server, and may never return. Removal waits no longer than this
// for a worker inside one, so a click costs at most this on the worst
// mount, and in every ordinary case removal still ends with the join.
constexpr std::chrono::milliseconds kStuckAfter{100};

// Closes the output when a clip ends, however it ends.
class ClosesOutput {
 public:
  explicit ClosesOutput(AudioOutput& output) : output_(output) {}
  ~ClosesOutput() { output_.close(); }
  ClosesOutput(const ClosesOutput&) = delete;
  ClosesOutput& operator=(const ClosesOutput&) = delete;

 private:
  AudioOutput& output_;
};

}  // namespace

void Player::newPlay() {
  {
    MutexLock lock(mutex_);
    if (state_ != PlayerState::kStopped || removing_) return;
  }
  // A clip that has ended: its worker set Stopped as nearly its last act.
  if (worker_.joinable()) worker_.join();
  {
    MutexLock lock(mutex_);
    state_ = PlayerState::kPlaying;
    ended_ = false;
  }
  // Handed over outside the lock: the worker's first steps take it.
  worker_ = threads_.run([this] { run(); });
  if (!worker_.joinable()) {
    {
      MutexLock lock(mutex_);
      state_ = PlayerState::kStopped;
      ended_ = true;
    }
    changed_.notify_all();
  }
}

void Player::setPauseState(bool paused) {
  MutexLock lock(mutex_);
  if (paused && state_ == PlayerState::kPlaying) {
    state_ = PlayerState::kPaused;
    output_->pause(true);
  } else if (!paused && state_ == PlayerState::kPaused) {
    state_ = PlayerState::kPlaying;
    output_->pause(false);
    changed_.notify_all();
  }
}

void Player::silence() {
  {
    MutexLock lock(mutex_);
    if (removing_) return;
    removing_ = true;
    stop_ = true;
  }
  changed_.notify_all();
  output_->reset();
}

void Player::remove() {
  silence();
  if (worker_.joinable()) worker_.join();
}

bool Player::waitUntilEndedUnlessStuck() {
  {
    MutexLock lock(mutex_);
    while (!ended_) {
      if (fileCalls_ == 0) {
        lock.wait(changed_);  // outside the file system the worker ends soon
        continue;
      }
      const auto stuckAt = fileCallSince_ + kStuckAfter;
      if (std::chrono::steady_clock::now() >= stuckAt) return false;
      lock.waitUntil(changed_, stuckAt);
    }
  }
  if (worker_.joinable()) worker_.join();
  return true;
}

void Player::enteringFileCall() {
  {
    MutexLock lock(mutex_);
    if (fileCalls_++ == 0) fileCallSince_ = std::chrono::steady_clock::now();
  }
  changed_.notify_all();
}

void Player::leftFileCall() {
  {
    MutexLock lock(mutex_);
    --fileCalls_;
  }
  changed_.notify_all();
}

void Player::run() {
  try {
    playEntries();
  } catch (...) {
    // Out of memory or any other failure: the clip ends in silence and the
    // program goes on (protocol step 7).
  }
  {
    MutexLock lock(mutex_);
    state_ = PlayerState::kStopped;
    ended_ = true;
  }
  changed_.notify_all();
}

void Player::playEntries() {
  // A whole round of entries that cannot be opened ends an endless player.
  std::size_t failedOpens = 0;
  do {
    if (stop_) return;
    const auto clip = openClip_(files_[position_], *this);
    if (clip) {
      failedOpens = 0;
      playClip(*clip);
    } else if (++failedOpens >= files_.size()) {
      return;
    }
  } while (!stop_ && advance());
}

bool Player::advance() {
  if (++position_ < files_.size()) return true;
  position_ = 0;
  ++passesDone_;
  return repeatCount_ == 0 || passesDone_ < repeatCount_;
}

void Player::playClip(ClipSource& clip) {
  const auto decoder = openClipDecoder(clip, stop_);
  if (!decoder || stop_) return;
  ClosesOutput closes(*output_);
  if (output_->open(decoder->rate(), decoder->channels()) && decodeToOutput(*decoder) &&
      waitWhilePaused()) {
    output_->drain();
  }
}

// True when the clip has been decoded to its end and queued whole.
bool Player::decodeToOutput(ClipDecoder& decoder) {
  const auto channels = static_cast<std::size_t>(decoder.channels());
  for (;;) {
    std::span<const std::int16_t> samples;
    switch (decoder.next(&samples)) {
      case ClipDecoder::Status::kFailed:
        return false;
      case ClipDecoder::Status::kEnded:
        return true;
      case ClipDecoder::Status::kSamples:
        samples = gain_.apply(samples);
        if (!waitWhilePaused()) return false;
        if (!output_->write(samples.data(), samples.size() / channels)) return false;
        break;
    }
  }
}

bool Player::waitWhilePaused() {
  MutexLock lock(mutex_);
  while (state_ == PlayerState::kPaused && !removing_) lock.wait(changed_);
  return !removing_;
}

namespace {

PlayerPtr makePlayer(std::vector<std::string> files, int repeatCount, WorkerThreads& threads,
                     const OutputFactory& makeOutput, ClipOpener openClip, double gainDb) {
  if (files.empty() || repeatCount < 0 || !makeOutput || !openClip) return nullptr;
  auto output = makeOutput();
  if (!output) return nullptr;
  return PlayerPtr(new Player(std::move(files), repeatCount, threads, std::move(output),
                              std::move(openClip), gainDb));
}

}  // namespace

PlayerPtr CreatePlayer(const Text& fileList, int repeatCount, WorkerThreads& threads,
                       OutputFactory makeOutput, ClipOpener openClip, double gainDb) {
  std::vector<std::string> files;
  for (std::size_t at = 0; at < fileList.size() && fileList[at] != '\0';) {
    const std::size_t zero = fileList.find('\0', at);
    if (zero == Text::npos) return nullptr;  // unterminated entry
    files.push_back(utf8FromText(std::string_view(fileList).substr(at, zero - at)));
    at = zero + 1;
  }
  return makePlayer(std::move(files), repeatCount, threads, makeOutput, std::move(openClip),
                    gainDb);
}

PlayerPtr CreatePlayerForFile(const std::string& path, WorkerThreads& threads,
                              OutputFactory makeOutput, ClipOpener openClip, double gainDb) {
  if (path.empty()) return nullptr;
  return makePlayer({path}, 1, threads, makeOutput, std::move(openClip), gainDb);
}

void NewPlay(Player& player, int, int, int) { player.newPlay(); }

void SetPauseState(Player& player, bool paused) { player.setPauseState(paused); }

void SilencePlayer(Player& player) { player.silence(); }

void PlayerDeleter::operator()(Player* player) const { delete player; }

void RemovePlayer(PlayerPtr player) { player.reset(); }

PlayerPtr RemovePlayerUnlessStuck(PlayerPtr player) {
  if (!player) return nullptr;
  player->silence();
  if (player->waitUntilEndedUnlessStuck()) return nullptr;  // joined; freed here
  return player;
}

bool workerEnded(const Player& player) { return player.ended(); }

void AbandonPlayer(PlayerPtr player) {
  if (!player) return;
  player->silence();
  // Deliberately never freed: see player.h.
  static_cast<void>(player.release());
}

PlayerState stateOf(const Player& player) { return player.state(); }

bool WaitUntilStopped(const Player& player, std::chrono::milliseconds limit) {
  return player.waitUntilStopped(limit);
}

}  // namespace ravelko
