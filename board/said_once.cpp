/*
 * The key is looked up and stored under the mutex, and the message is written after the lock is
 * released. Once kRemembered keys are held, a new key is written every time.
 */
#include "board/said_once.h"

#include <cstdio>

namespace ravelko {

bool SaidOnce::say(const std::string& key, const std::string& message) {
  {
    MutexLock lock(mutex_);
    if (said_.contains(key)) return false;
    if (said_.size() < kRemembered) said_.insert(key);
  }
  std::fprintf(stderr, "ravelko: %s\n", message.c_str());
  return true;
}

}  // namespace ravelko
