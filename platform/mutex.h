// std::mutex and its scoped lock as capabilities the thread-safety analysis
// knows (platform/thread_annotations.h): a member marked GUARDED_BY(mutex_)
// is touched only while a MutexLock on mutex_ is alive, and a function
// marked REQUIRES(mutex_) is called only by one that holds it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/thread_annotations.h"

namespace ravelko {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool tryLock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex for its scope. Waits on a condition variable let go of the
// mutex while they sleep and hold it again when they return, as the
// analysis assumes of a call that keeps the capability; a wait's condition
// is written as a loop around it, so that the analysis sees the guarded
// members read under the lock.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  // Takes over a mutex the caller already holds (after Mutex::tryLock).
  MutexLock(Mutex& mutex, std::adopt_lock_t) REQUIRES(mutex) : lock_(mutex.mutex_, std::adopt_lock) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Lets go for a stretch of work that must not hold the mutex.
  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }

  void wait(std::condition_variable& condition) { condition.wait(lock_); }
  template <typename Clock, typename Duration>
  std::cv_status waitUntil(std::condition_variable& condition,
                           const std::chrono::time_point<Clock, Duration>& when) {
    return condition.wait_until(lock_, when);
  }
  template <typename Rep, typename Period>
  std::cv_status waitFor(std::condition_variable& condition,
                         const std::chrono::duration<Rep, Period>& howLong) {
    return condition.wait_for(lock_, howLong);
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace ravelko
