// The multimedia class scheduler's "Pro Audio" task for the thread that
// feeds a stream: a worker that keeps a small device buffer full must not
// wait behind the machine's other work.
#pragma once

#include <windows.h>

namespace ravelko {

// Joins the task on the calling thread and leaves it when dropped, on the
// same thread. Does nothing where the scheduler is missing or refuses.
class ProAudioThread {
 public:
  ProAudioThread();
  ProAudioThread(const ProAudioThread&) = delete;
  ProAudioThread& operator=(const ProAudioThread&) = delete;
  ~ProAudioThread();

 private:
  HANDLE task_ = nullptr;
};

}  // namespace ravelko
