#pragma once
// The longest time the event loop of this thread went without turning, while
// a watch runs: a precise timer of 1 ms fires on every turn of the loop that
// comes after its interval, and the longest gap between two firings (or
// between the start and the first one) is the longest the window could not
// answer the user. A timer of no interval would keep the loop from ever
// sleeping, and take a processor from the workers the window waits for.
//
// On a machine that others share that gap also holds time that is not the
// window's: the time this thread waited for a processor, and the time the
// whole machine stood still (see MachineWatch.h). Besides the gap as
// measured, the watch gives the longest gap less the machine's pauses within
// it (OwnMs), and the most processor time the thread used between two turns
// (CpuMs), which a stopped virtual machine's threads go on being charged.
#include <QTimer>
#include <algorithm>
#include <ctime>
#include <vector>

#include "MachineWatch.h"

class TStallWatch {
 public:
  TStallWatch() {
    FTimer.setTimerType(Qt::PreciseTimer);
    FTimer.setInterval(1);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Tick(); });
    TMachineWatch::Instance();
  }
  void Start() {
    FGaps.clear();
    FLongestNs = FLongestCpuNs = FOwnNs = 0;
    FStartNs = FLastNs = TMachineWatch::Now();
    FLastCpuNs = CpuNs();
    FTimer.start();
  }
  // The longest gap in milliseconds as measured, counting the time since the
  // last turn.
  double Stop() {
    Tick();
    FTimer.stop();
    TMachineWatch& machine = TMachineWatch::Instance();
    for (const TGap& gap : FGaps)
      FOwnNs = std::max(FOwnNs, gap.To - gap.From - machine.PausedWithin(gap.From, gap.To));
    FPausedNs = machine.LongestWithin(FStartNs, FLastNs);
    return FLongestNs / 1e6;
  }
  double CpuMs() const { return FLongestCpuNs / 1e6; }
  double OwnMs() const { return FOwnNs / 1e6; }
  // The longest the machine stood still while the watch ran.
  double MachinePauseMs() const { return FPausedNs / 1e6; }

 private:
  // Gaps this short are kept out of the list; they count as they are.
  static constexpr int64_t kShortNs = 2000000;
  struct TGap {
    int64_t From, To;
  };

  void Tick() {
    const int64_t now = TMachineWatch::Now();
    const int64_t cpu = CpuNs();
    const int64_t gap = now - FLastNs, cpuGap = cpu - FLastCpuNs;
    FLongestNs = std::max(FLongestNs, gap);
    FLongestCpuNs = std::max(FLongestCpuNs, cpuGap);
    if (gap > kShortNs)
      FGaps.push_back({FLastNs, now});
    else
      FOwnNs = std::max(FOwnNs, gap);
    FLastNs = now;
    FLastCpuNs = cpu;
  }
  static int64_t CpuNs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
  }
  QTimer FTimer;
  std::vector<TGap> FGaps;
  int64_t FStartNs = 0, FLastNs = 0, FLastCpuNs = 0;
  int64_t FLongestNs = 0, FLongestCpuNs = 0, FOwnNs = 0, FPausedNs = 0;
};
