/*
 * Starts one watcher thread per CPU, each pinned there at SCHED_FIFO priority, waking every
 * kPeriod and adding each wake later than the threshold to a mutex-guarded list; stalls() copies
 * that list out, and stalledBetween tests a copy against a span of time.
 */
#include "bench/machine_stalls.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>

namespace ravelko {
namespace {

constexpr auto kPeriod = std::chrono::milliseconds(1);

// Above the sound server's own real-time thread, so that nothing on the
// machine delays a watcher but the machine.
constexpr int kPriority = 50;

// Pins the calling thread to cpu, then makes it SCHED_FIFO; false when either call fails, and
// because of the && the pinning may already hold when the priority is refused.
bool runAlone(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  sched_param param{};
  param.sched_priority = kPriority;
  return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0 &&
         pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

}  // namespace

MachineStallWatch::MachineStallWatch(std::chrono::microseconds threshold) : threshold_(threshold) {
  // hardware_concurrency may report 0, so at least one watcher runs.
  const unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned cpu = 0; cpu < cpus; ++cpu) {
    watchers_.emplace_back([this, cpu] { watch(static_cast<int>(cpu)); });
  }
}

MachineStallWatch::~MachineStallWatch() {
  stop_ = true;
  for (std::thread& watcher : watchers_) watcher.join();
}

void MachineStallWatch::watch(int cpu) {
  // One watcher's failure clears measuring_ for the whole object, while the other watchers keep
  // running.
  if (!runAlone(cpu)) {
    measuring_ = false;
    return;
  }
  auto due = Clock::now() + kPeriod;
  while (!stop_) {
    std::this_thread::sleep_until(due);
    const auto woke = Clock::now();
    // Lateness is counted from due: with a 2 ms threshold, a wake 3 ms late is noted as {due, due
    // + 3 ms}.
    if (woke - due > threshold_) {
      MutexLock lock(mutex_);
      stalls_.push_back({due, woke});
    }
    due = woke + kPeriod;  // no catching up: one stall is noted once
  }
}

std::vector<MachineStallWatch::Stall> MachineStallWatch::stalls() const {
  MutexLock lock(mutex_);
  return stalls_;
}

bool stalledBetween(const std::vector<MachineStallWatch::Stall>& stalls,
                    MachineStallWatch::Clock::time_point from,
                    MachineStallWatch::Clock::time_point to) {
  // Closed spans: a stall ending exactly at from still counts.
  return std::any_of(stalls.begin(), stalls.end(), [&](const MachineStallWatch::Stall& stall) {
    return stall.from <= to && stall.to >= from;
  });
}

}  // namespace ravelko
