// Threading and locking protocol of a player.
//
//  1. A player has at most one worker thread at a time, started by NewPlay on
//     the GUI thread and joined either by the next NewPlay (once the clip
//     has ended) or by RemovePlayer. Nothing else ever joins or detaches it.
//  2. The GUI thread opens the file (NewPlay), so a file that cannot be
//     opened is known before any thread starts. Everything after that, from
//     reading the bytes to closing the device, runs on the worker.
//  3. mutex_ guards state_ and removing_. The worker never calls the output
//     while holding mutex_, so a worker blocked inside the output can never
//     keep the GUI thread waiting for mutex_.
//  4. Pause: SetPauseState takes mutex_, turns Playing into Paused and pauses
//     the device while still holding it, so the worker cannot finish the clip
//     between the state check and the device pause. Before every write and
//     before the drain, the worker waits on resumed_ while the state is
//     Paused; it hands the device nothing while paused.
//  5. Removal: RemovePlayer sets removing_ under mutex_ (and stop_ for the
//     worker's lock-free checks), wakes resumed_, then resets the output.
//     reset ends every wait of the output at once and makes every later call
//     fail, so the worker runs to its end in bounded time; RemovePlayer then
//     joins it. Only after the join is the output destroyed: a removed player
//     never touches the device again.
//  6. The worker alone sets Stopped at the end of the last clip, after the
//     device has been closed.
#include "audio/player.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "audio/mpeg_decoder.h"
#include "audio/mpeg_stream.h"
#include "platform/encoding.h"

namespace ravelko {

class Player {
 public:
  Player(std::vector<Text> files, int repeatCount, std::unique_ptr<AudioOutput> output)
      : files_(std::move(files)), repeatCount_(repeatCount), output_(std::move(output)) {}
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;
  ~Player() { remove(); }

  void newPlay();
  void setPauseState(bool paused);
  void remove();
  PlayerState state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }

 private:
  void run(int fd);
  void playClip(int fd);
  bool readAll(int fd, ByteSet* bytes) const;
  bool decodeToOutput(const ByteSet& bytes, std::size_t begin, std::size_t end, int rate,
                      int channels);
  bool waitWhilePaused();
  bool advance();
  int openEntry() const;

  const std::vector<Text> files_;
  const int repeatCount_;
  // Owned by whichever thread may start the clip: the GUI thread while no
  // worker runs, the worker while it does.
  std::size_t position_ = 0;
  int passesDone_ = 0;
  const std::unique_ptr<AudioOutput> output_;

  mutable std::mutex mutex_;
  std::condition_variable resumed_;
  PlayerState state_ = PlayerState::kStopped;  // guarded by mutex_
  bool removing_ = false;                      // guarded by mutex_
  std::atomic<bool> stop_{false};
  std::thread worker_;
};

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
// Small feeds keep the first frame's samples close to the start of the clip.
constexpr std::size_t kFeedChunk = 4 * 1024;

}  // namespace

int Player::openEntry() const {
  return ::open(utf8FromText(files_[position_]).c_str(), O_RDONLY | O_CLOEXEC);
}

void Player::newPlay() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != PlayerState::kStopped || removing_) return;
  }
  if (worker_.joinable()) worker_.join();  // a clip that has ended
  const int fd = openEntry();
  if (fd < 0) return;
  std::lock_guard lock(mutex_);
  state_ = PlayerState::kPlaying;
  try {
    worker_ = std::thread(&Player::run, this, fd);
  } catch (const std::system_error&) {
    ::close(fd);
    state_ = PlayerState::kStopped;
  }
}

void Player::setPauseState(bool paused) {
  std::lock_guard lock(mutex_);
  if (paused && state_ == PlayerState::kPlaying) {
    state_ = PlayerState::kPaused;
    output_->pause(true);
  } else if (!paused && state_ == PlayerState::kPaused) {
    state_ = PlayerState::kPlaying;
    output_->pause(false);
    resumed_.notify_all();
  }
}

void Player::remove() {
  {
    std::lock_guard lock(mutex_);
    removing_ = true;
    stop_ = true;
  }
  resumed_.notify_all();
  output_->reset();
  if (worker_.joinable()) worker_.join();
}

void Player::run(int fd) {
  std::size_t failedOpens = 0;
  for (;;) {
    playClip(fd);
    ::close(fd);
    fd = -1;
    // The next entry, if the passes allow one, opened here on the worker. A
    // whole round of entries that cannot be opened ends an endless player.
    while (fd < 0 && !stop_ && failedOpens < files_.size() && advance()) {
      fd = openEntry();
      failedOpens = fd < 0 ? failedOpens + 1 : 0;
    }
    if (fd < 0) break;
    if (stop_) {
      ::close(fd);
      break;
    }
  }
  std::lock_guard lock(mutex_);
  state_ = PlayerState::kStopped;
}

bool Player::advance() {
  if (++position_ < files_.size()) return true;
  position_ = 0;
  ++passesDone_;
  return repeatCount_ == 0 || passesDone_ < repeatCount_;
}

void Player::playClip(int fd) {
  ByteSet bytes;
  if (!readAll(fd, &bytes)) return;
  const auto stream = findMpegStream(bytes.data(), bytes.size());
  if (!stream || stop_) return;
  if (output_->open(stream->rate, stream->channels) &&
      decodeToOutput(bytes, stream->begin, stream->end, stream->rate, stream->channels) &&
      waitWhilePaused()) {
    output_->drain();
  }
  output_->close();
}

bool Player::readAll(int fd, ByteSet* bytes) const {
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0) {
    bytes->reserve(static_cast<std::size_t>(info.st_size));
  }
  std::uint8_t chunk[kReadChunk];
  while (!stop_) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->insert(bytes->end(), chunk, chunk + got);
  }
  return false;
}

bool Player::decodeToOutput(const ByteSet& bytes, std::size_t begin, std::size_t end, int rate,
                            int channels) {
  MpegDecoder decoder;
  if (!decoder.ready()) return false;
  std::size_t fed = begin;
  for (;;) {
    std::span<const std::int16_t> samples;
    switch (decoder.next(&samples)) {
      case MpegDecoder::Result::kFailed:
        return false;
      case MpegDecoder::Result::kNeedMore: {
        if (fed == end) return true;
        const std::size_t size = std::min(kFeedChunk, end - fed);
        if (!decoder.feed(bytes.data() + fed, size)) return false;
        fed += size;
        break;
      }
      case MpegDecoder::Result::kFrame:
        if (samples.empty()) break;
        // The device was opened for the recognised format; a stream that
        // changes format midway is not one clip.
        if (decoder.rate() != rate || decoder.channels() != channels) return false;
        if (!waitWhilePaused()) return false;
        if (!output_->write(samples.data(), samples.size() / static_cast<std::size_t>(channels))) {
          return false;
        }
        break;
    }
  }
}

bool Player::waitWhilePaused() {
  std::unique_lock lock(mutex_);
  resumed_.wait(lock, [this] { return state_ != PlayerState::kPaused || removing_; });
  return !removing_;
}

Text fileListOf(const Text& path) {
  Text list = path;
  list.push_back('\0');
  list.push_back('\0');
  return list;
}

PlayerPtr CreatePlayer(const Text& fileList, int repeatCount,
                                     OutputFactory makeOutput) {
  std::vector<Text> files;
  for (std::size_t at = 0; at < fileList.size() && fileList[at] != '\0';) {
    const std::size_t zero = fileList.find('\0', at);
    if (zero == Text::npos) return nullptr;  // unterminated entry
    files.push_back(fileList.substr(at, zero - at));
    at = zero + 1;
  }
  if (files.empty() || repeatCount < 0 || !makeOutput) return nullptr;
  auto output = makeOutput();
  if (!output) return nullptr;
  return PlayerPtr(new Player(std::move(files), repeatCount, std::move(output)));
}

void NewPlay(Player& player, int, int, int) { player.newPlay(); }

void SetPauseState(Player& player, bool paused) { player.setPauseState(paused); }

void PlayerDeleter::operator()(Player* player) const { delete player; }

void RemovePlayer(PlayerPtr player) { player.reset(); }

PlayerState stateOf(const Player& player) { return player.state(); }

}  // namespace ravelko
