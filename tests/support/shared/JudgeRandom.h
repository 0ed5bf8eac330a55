// The print judge's random numbers: one seed gives the same documents and
// job options on every machine and with every standard library, so the
// generator draws from its own generator (splitmix64) and its own
// reductions instead of the library's distributions, whose output differs
// between library versions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvtest {

class JudgeRandom {
 public:
  explicit JudgeRandom(uint64_t seed) : state_(seed) {}

  // The next 64 bits.
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // A whole number from 0 to n - 1 (0 when n is 0), without the bias of a
  // plain remainder.
  uint32_t Below(uint32_t n) {
    if (n <= 1) return 0;
    const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
    uint64_t v = Next();
    while (v >= limit) v = Next();
    return static_cast<uint32_t>(v % n);
  }

  // A whole number from low to high, both included.
  int Between(int low, int high) {
    return high <= low ? low : low + static_cast<int>(Below(static_cast<uint32_t>(high - low + 1)));
  }

  // True with the chance of `percent` in a hundred.
  bool Percent(int percent) { return static_cast<int>(Below(100)) < percent; }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Below(static_cast<uint32_t>(items.size()))];
  }

  // A seed for an independent stream (one case of a run, say).
  static uint64_t Derive(uint64_t seed, uint64_t index) {
    JudgeRandom r(seed ^ (index * 0xD1B54A32D192ED03ull));
    r.Next();
    return r.Next();
  }

 private:
  uint64_t state_;
};

}  // namespace qvtest
