// Says each message on standard error once in the object's life, so a file
// that is read again and again (at start, after every change another process
// makes) does not repeat what is wrong with it. Safe from any thread.
#pragma once

#include <cstddef>
#include <set>
#include <string>

#include "platform/mutex.h"

namespace ravelko {

class SaidOnce {
 public:
  // Writes "ravelko: " message on stderr unless this object said one of the
  // same key already (the key leaves out what may change while the fault
  // stays, such as a line number). Returns whether it wrote.
  bool say(const std::string& key, const std::string& message) EXCLUDES(mutex_);

  // How many different messages are remembered at most; beyond that, new
  // ones are said every time rather than kept (a file of a million bad lines
  // must not grow the program's memory).
  static constexpr std::size_t kRemembered = 1000;

 private:
  Mutex mutex_;
  std::set<std::string> said_ GUARDED_BY(mutex_);
};

}  // namespace ravelko
