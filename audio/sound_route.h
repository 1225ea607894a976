// Where the clips go and how loud: chosen on the GUI thread (settings, menu),
// read by the output at the start of every clip.
#pragma once

#include <string>
#include <utility>

#include "platform/mutex.h"

namespace ravelko {

struct SoundRoute {
  // Sink the host hears the clips on; empty: the server's default sink,
  // following it when the default changes.
  std::string outputSink;
  // A second sink every clip also plays into (the chat microphone's mix);
  // empty: none.
  std::string mixSink;
  // Software volume of our own streams, 0..100.
  int volumePercent = 100;

  bool operator==(const SoundRoute&) const = default;
};

// The current route, shared between the thread that changes it and the
// threads that play. Changes take effect from the next clip.
class SoundRouting {
 public:
  void set(SoundRoute route) EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    route_ = std::move(route);
  }
  SoundRoute get() const EXCLUDES(mutex_) {
    MutexLock lock(mutex_);
    return route_;
  }

 private:
  mutable Mutex mutex_;
  SoundRoute route_ GUARDED_BY(mutex_);
};

}  // namespace ravelko
