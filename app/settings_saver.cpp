/*
 * Writes sound settings on a thread of its own, keeping only the newest request: save() replaces
 * any settings not yet written and wakes run(), which writes them outside the lock. Two quick
 * saves during one write lead to only the second being written. The destructor sets ending_ and
 * joins, but run() still writes a pending value before it returns.
 */
#include "app/settings_saver.h"

#include <utility>

namespace ravelko {

SettingsSaver::SettingsSaver(std::string path)
    : path_(std::move(path)), thread_([this] { run(); }) {}

SettingsSaver::~SettingsSaver() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SettingsSaver::save(const SoundSettings& settings) {
  {
    std::lock_guard lock(mutex_);
    pending_ = settings;
  }
  wake_.notify_one();
}

void SettingsSaver::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || ending_; });
    if (!pending_) return;  // ending, nothing left to write
    SoundSettings settings = std::move(*pending_);
    pending_.reset();
    lock.unlock();
    saveSoundSettings(path_, settings);
    lock.lock();
  }
}

}  // namespace ravelko
