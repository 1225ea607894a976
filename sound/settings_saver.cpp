/*
 * Hands settings to one worker thread through a single guarded slot: save() overwrites the slot
 * and signals, the worker empties and writes it, and destruction sets ending_, then joins.
 */
#include "sound/settings_saver.h"

#include <utility>

namespace ravelko {

SettingsSaver::SettingsSaver(std::string path)
    : path_(std::move(path)), thread_([this] { run(); }) {}

SettingsSaver::~SettingsSaver() {
  {
    MutexLock lock(mutex_);
    ending_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void SettingsSaver::save(const SoundSettings& settings) {
  {
    MutexLock lock(mutex_);
    pending_ = settings;
  }
  wake_.notify_one();
}

void SettingsSaver::run() {
  MutexLock lock(mutex_);
  for (;;) {
    while (!pending_ && !ending_) lock.wait(wake_);
    if (!pending_) return;  // ending, nothing left to write
    SoundSettings settings = std::move(*pending_);
    pending_.reset();
    // The write runs unlocked, so save() never waits on the disk.
    lock.unlock();
    saveSoundSettings(path_, settings);
    lock.lock();
  }
}

}  // namespace ravelko
