// How a run of a print judge is asked for, the same for every judge program:
// QV_JUDGE_SEED is the run's seed (scripts/test.sh picks one per run and
// prints it, so that each run judges cases no run judged before; a program
// run without one takes a fixed default seed), QV_JUDGE_CASES how many
// generated cases it runs (the CI count by default) and QV_JUDGE_FROM the
// first of them (0 by default), QV_JUDGE_OUT a folder
// where each failing case is written, and QV_JUDGE_JOBS how many cases run
// at a time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qvtest {

class JudgeRunSettings {
 public:
  // The seed of a run that names none.
  static constexpr uint64_t kDefaultSeed = 61213;

  // Reads the environment; ciCases is the program's count for CI.
  explicit JudgeRunSettings(int ciCases, int defaultJobs = 2) {
    const char* seed = std::getenv("QV_JUDGE_SEED");
    if (seed != nullptr && *seed != '\0') {
      seed_ = std::strtoull(seed, nullptr, 10);
      seedGiven_ = true;
    } else {
      seed_ = kDefaultSeed;
    }
    cases_ = Number("QV_JUDGE_CASES", ciCases);
    from_ = Number("QV_JUDGE_FROM", 0);
    jobs_ = Number("QV_JUDGE_JOBS", defaultJobs);
    if (jobs_ < 1) jobs_ = 1;
    if (const char* out = std::getenv("QV_JUDGE_OUT"); out != nullptr) out_ = out;
  }

  uint64_t seed() const { return seed_; }
  bool seedGiven() const { return seedGiven_; }
  int cases() const { return cases_; }
  // The index of the first case judged (QV_JUDGE_FROM, 0 by default): a
  // run judges cases from..from + cases - 1 of its seed.
  int from() const { return from_; }
  int jobs() const { return jobs_; }
  const std::string& out() const { return out_; }

 private:
  static int Number(const char* name, int fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != nullptr && *end == '\0' && value >= 0 && value < 1000000 ? static_cast<int>(value) : fallback;
  }

  uint64_t seed_ = 0;
  bool seedGiven_ = false;
  int cases_ = 0;
  int from_ = 0;
  int jobs_ = 1;
  std::string out_;
};

}  // namespace qvtest
