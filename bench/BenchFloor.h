// What the benchmarks share: the time of the floor a goal is measured
// against, taken in the same process just before the measured work, so that
// each goal can be read as a ratio that does not depend on the machine.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace qvbench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The processor time of the whole process so far, every thread's: work
// that another thread shares is not hidden by a free core.
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The least wall and processor time per call of work over a few rounds of
// about 20 ms each (of wall time), each least of its own.
struct FloorTimes {
  double wall = 1e9;
  double cpu = 1e9;
};
template <typename Work>
FloorTimes FloorTimesOf(Work work) {
  FloorTimes best;
  for (int round = 0; round < 5; ++round) {
    uint64_t calls = 0;
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    double elapsed = 0;
    do {
      work();
      ++calls;
      elapsed = SecondsSince(start);
    } while (elapsed < 0.02);
    best.wall = std::min(best.wall, elapsed / static_cast<double>(calls));
    best.cpu = std::min(best.cpu, (ProcessCpuSeconds() - cpuStart) / static_cast<double>(calls));
  }
  return best;
}

// The least time per call of work over a few rounds of about 20 ms each.
template <typename Work>
double FloorSeconds(Work work) {
  return FloorTimesOf(work).wall;
}

}  // namespace qvbench
