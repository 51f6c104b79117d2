#pragma once
// When the machine itself stopped. A virtual machine's host may stop every
// processor of it at once, for tens of milliseconds: then no thread runs,
// ours no more than any other, and a stall watch would count the whole pause
// as the window's. A thread of real-time priority that wakes every
// millisecond is late only when the machine did not run at all (no ordinary
// thread, ours included, can keep it from a processor); each time it woke
// late is kept as a pause, and a stall's own part is what remains of it once
// those pauses are taken out.
//
// Real-time priority needs the right to it (root, or CAP_SYS_NICE). Without
// it the watch's thread waits for a processor like any other, so a late wake
// could be our own work; then no pause is kept and nothing is taken out.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class TMachineWatch {
 public:
  static TMachineWatch& Instance() {
    static TMachineWatch watch;
    return watch;
  }

  // CLOCK_MONOTONIC in nanoseconds, the clock of every time given here.
  static int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  }

  // Whether pauses are kept at all (the watch runs at real-time priority).
  bool Trusted() const { return FTrusted; }

  // How long, within [From, To], the machine was seen stopped. Waits until
  // the watch has woken after To, so a pause that ended just before is known.
  int64_t PausedWithin(int64_t From, int64_t To) {
    if (!FTrusted || To <= From) return 0;
    while (FSeen.load() < To) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard<std::mutex> lock(FMutex);
    int64_t paused = 0;
    for (const auto& [start, end] : FPauses)
      paused += std::max<int64_t>(0, std::min(end, To) - std::max(start, From));
    return paused;
  }

  // The longest pause within [From, To], in nanoseconds.
  int64_t LongestWithin(int64_t From, int64_t To) {
    if (!FTrusted) return 0;
    while (FSeen.load() < To) std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard<std::mutex> lock(FMutex);
    int64_t longest = 0;
    for (const auto& [start, end] : FPauses)
      longest = std::max(longest, std::min(end, To) - std::max(start, From));
    return longest;
  }

  TMachineWatch(const TMachineWatch&) = delete;
  TMachineWatch& operator=(const TMachineWatch&) = delete;

 private:
  // A wake later than this past its time counts as a pause; a real-time
  // thread's usual lateness is tens of microseconds.
  static constexpr int64_t kLateNs = 2000000;
  static constexpr int64_t kPeriodNs = 1000000;

  TMachineWatch() {
    std::atomic<int> started{0};
    FThread = std::thread([this, &started] {
      sched_param param{};
      param.sched_priority = sched_get_priority_max(SCHED_FIFO);
      FTrusted = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
      started = 1;
      Run();
    });
    while (!started.load()) std::this_thread::yield();
    if (!FTrusted)
      std::fprintf(stderr,
                   "The machine's pauses are not watched (no real-time priority): every stall "
                   "is counted whole.\n");
  }

  ~TMachineWatch() {
    FStop = true;
    FThread.join();
  }

  void Run() {
    int64_t due = Now() + kPeriodNs;
    while (!FStop.load()) {
      const timespec at{time_t(due / 1000000000), long(due % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
      const int64_t woke = Now();
      if (FTrusted && woke - due > kLateNs) {
        std::lock_guard<std::mutex> lock(FMutex);
        FPauses.emplace_back(due, woke);
      }
      FSeen = woke;
      due = woke + kPeriodNs;
    }
  }

  std::thread FThread;
  std::atomic<bool> FStop{false};
  std::atomic<int64_t> FSeen{0};
  bool FTrusted = false;
  std::mutex FMutex;
  std::vector<std::pair<int64_t, int64_t>> FPauses;
};
