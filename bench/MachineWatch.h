#pragma once
// When the machine itself stopped. A virtual machine's host may stop every
// processor of it at once, for tens of milliseconds: then nothing runs, our
// process no more than any other, and a stall watch would count the whole
// pause as the window's. A process of real-time priority that wakes every
// millisecond is late only when the machine did not run it: no ordinary
// thread can keep it from a processor, and, being a process of its own, it
// shares no memory map or lock with ours that our work could hold. Each time
// it woke late is kept as a pause, and a stall's own part is what remains of
// it once those pauses are taken out.
//
// Real-time priority needs the right to it (root, or CAP_SYS_NICE). Without
// it the watch waits for a processor like any other process, so a late wake
// could be our own work; then no pause is kept and nothing is taken out.
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <new>
#include <thread>

class TMachineWatch {
 public:
  static TMachineWatch& Instance() {
    static TMachineWatch watch;
    return watch;
  }

  // CLOCK_MONOTONIC in nanoseconds, the clock of every time given here; the
  // watching process reads the same clock.
  static int64_t Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  }

  // Whether pauses are kept at all (the watch runs at real-time priority).
  bool Trusted() const { return FShared && FShared->Trusted.load() == 1; }

  // How long, within [From, To], the machine was seen stopped. Waits until
  // the watch has woken after To, so a pause that ended just before is known.
  int64_t PausedWithin(int64_t From, int64_t To) {
    int64_t paused = 0;
    ForEachPause(From, To, [&paused](int64_t Length) { paused += Length; });
    return paused;
  }

  // The longest pause within [From, To], in nanoseconds.
  int64_t LongestWithin(int64_t From, int64_t To) {
    int64_t longest = 0;
    ForEachPause(From, To, [&longest](int64_t Length) { longest = std::max(longest, Length); });
    return longest;
  }

  TMachineWatch(const TMachineWatch&) = delete;
  TMachineWatch& operator=(const TMachineWatch&) = delete;

 private:
  // A wake later than this past its time counts as a pause; a real-time
  // process's usual lateness is tens of microseconds.
  static constexpr int64_t kLateNs = 2000000;
  static constexpr int64_t kPeriodNs = 1000000;
  static constexpr uint32_t kMostPauses = 1 << 16;

  struct TPause {
    int64_t From, To;
  };
  // Written by the watching process only, read by ours.
  struct TShared {
    std::atomic<int> Trusted{-1};  // -1 until the watch knows its priority
    std::atomic<bool> Stop{false};
    std::atomic<int64_t> Seen{0};    // when the watch last woke
    std::atomic<uint32_t> Count{0};  // pauses kept
    std::atomic<bool> Overflow{false};
    TPause Pauses[kMostPauses];
  };

  TMachineWatch() {
    void* memory =
        mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
      Untrusted("no shared memory");
      return;
    }
    FShared = new (memory) TShared;
    // Touched now, so that the watch never waits for a page of it.
    for (TPause& pause : FShared->Pauses) pause = {0, 0};
    const pid_t parent = getpid();
    FChild = fork();
    if (FChild == 0) Watch(FShared, parent);  // never returns
    if (FChild < 0) {
      FShared->Trusted = 0;
      Untrusted("no process");
      return;
    }
    while (FShared->Trusted.load() < 0) {
      if (waitpid(FChild, nullptr, WNOHANG) != 0) {
        FShared->Trusted = 0;
        FChild = -1;
        Untrusted("the watching process ended");
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!Trusted()) Untrusted("no real-time priority");
  }

  ~TMachineWatch() {
    if (FChild > 0) {
      FShared->Stop = true;
      waitpid(FChild, nullptr, 0);
    }
  }

  static void Untrusted(const char* Why) {
    std::fprintf(stderr,
                 "The machine's pauses are not watched (%s): every stall is counted whole.\n", Why);
  }

  // The watching process: system calls only, as the parent has threads.
  [[noreturn]] static void Watch(TShared* Shared, pid_t Parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    sched_param param{};
    param.sched_priority = sched_get_priority_max(SCHED_FIFO);
    const bool trusted = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    Shared->Trusted = trusted ? 1 : 0;
    int64_t due = Now() + kPeriodNs;
    while (!Shared->Stop.load() && getppid() == Parent) {
      const timespec at{time_t(due / 1000000000), long(due % 1000000000)};
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
      const int64_t woke = Now();
      if (trusted && woke - due > kLateNs) {
        const uint32_t count = Shared->Count.load();
        if (count < kMostPauses) {
          Shared->Pauses[count] = {due, woke};
          Shared->Count.store(count + 1);
        } else {
          Shared->Overflow = true;
        }
      }
      Shared->Seen = woke;
      due = woke + kPeriodNs;
    }
    _exit(0);
  }

  // Calls Each with the length of every pause's part within [From, To].
  // Nothing when the watch is not trusted or lost count: then nothing may be
  // taken out.
  template <typename TEach>
  void ForEachPause(int64_t From, int64_t To, TEach Each) {
    if (!Trusted() || To <= From) return;
    while (FShared->Seen.load() < To) {
      if (waitpid(FChild, nullptr, WNOHANG) != 0) return;  // the watch is gone
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (FShared->Overflow.load()) return;
    const uint32_t count = FShared->Count.load();
    for (uint32_t i = 0; i < count; ++i) {
      const TPause& pause = FShared->Pauses[i];
      const int64_t length = std::min(pause.To, To) - std::max(pause.From, From);
      if (length > 0) Each(length);
    }
  }

  TShared* FShared = nullptr;
  pid_t FChild = -1;
};
