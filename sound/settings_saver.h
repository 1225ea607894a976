// Saves the sound settings on a thread of its own, so that a menu choice
// never holds the GUI thread on the file system. Saves that come faster than
// the disk coalesce: the file always ends with the latest settings.
#pragma once

#include <condition_variable>
#include <optional>
#include <string>
#include <thread>

#include "sound/sound_settings.h"
#include "platform/mutex.h"

namespace ravelko {

class SettingsSaver {
 public:
  explicit SettingsSaver(std::string path);
  SettingsSaver(const SettingsSaver&) = delete;
  SettingsSaver& operator=(const SettingsSaver&) = delete;
  // Writes what is still pending, then joins the thread.
  ~SettingsSaver();

  // Queues settings to be written; returns at once.
  void save(const SoundSettings& settings) EXCLUDES(mutex_);

 private:
  void run() EXCLUDES(mutex_);

  const std::string path_;
  Mutex mutex_;
  std::condition_variable wake_;
  std::optional<SoundSettings> pending_ GUARDED_BY(mutex_);
  bool ending_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace ravelko
