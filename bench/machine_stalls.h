// Watches for the machine itself stopping: one real-time thread per CPU,
// pinned to it, wakes every millisecond and notes each wake that came
// late by more than a threshold. A real-time thread outranks every
// ordinary process, so on a real machine it is never late by
// milliseconds; when it is, the CPU was taken from the whole system (a
// virtual machine's host descheduling its virtual CPU), and whatever
// waited on that CPU, a sound server included, waited with it.
//
// Needs the right to real-time priority (root, or RLIMIT_RTPRIO); without
// it the watch measures nothing and says so.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/mutex.h"

namespace ravelko {

class MachineStallWatch {
 public:
  using Clock = std::chrono::steady_clock;
  struct Stall {
    Clock::time_point from;  // when the watcher was due to wake
    Clock::time_point to;    // when it did
  };

  explicit MachineStallWatch(std::chrono::microseconds threshold);
  ~MachineStallWatch();  // stops and joins the watchers
  MachineStallWatch(const MachineStallWatch&) = delete;
  MachineStallWatch& operator=(const MachineStallWatch&) = delete;

  // Whether every watcher got real-time priority and its CPU; the figures
  // mean nothing otherwise.
  bool measuring() const { return measuring_; }
  std::vector<Stall> stalls() const EXCLUDES(mutex_);

 private:
  void watch(int cpu) EXCLUDES(mutex_);

  const std::chrono::microseconds threshold_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> measuring_{true};
  mutable Mutex mutex_;
  std::vector<Stall> stalls_ GUARDED_BY(mutex_);
  std::vector<std::thread> watchers_;
};

// Whether one of the stalls overlaps [from, to].
bool stalledBetween(const std::vector<MachineStallWatch::Stall>& stalls,
                    MachineStallWatch::Clock::time_point from,
                    MachineStallWatch::Clock::time_point to);

}  // namespace ravelko
