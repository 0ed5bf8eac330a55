// How a run of a print judge is asked for, the same for every judge program:
// QV_JUDGE_SEED is the run's seed (a program that finds none takes the CI
// seed, so that a CI run judges the same cases every time and a change
// lands or not on what it changed; scripts/judge.sh picks fresh seeds to
// look for what no one listed), QV_JUDGE_CASES how many
// generated cases it runs (the CI count by default), QV_JUDGE_OUT a folder
// where each failing case is written, and QV_JUDGE_JOBS how many cases run
// at a time.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qvtest {

class JudgeRunSettings {
 public:
  // The seed of the cases CI judges.
  static constexpr uint64_t kCiSeed = 61213;

  // Reads the environment; ciCases is the program's count for CI.
  explicit JudgeRunSettings(int ciCases, int defaultJobs = 2) {
    const char* seed = std::getenv("QV_JUDGE_SEED");
    if (seed != nullptr && *seed != '\0') {
      seed_ = std::strtoull(seed, nullptr, 10);
      seedGiven_ = true;
    } else {
      seed_ = kCiSeed;
    }
    cases_ = Number("QV_JUDGE_CASES", ciCases);
    jobs_ = Number("QV_JUDGE_JOBS", defaultJobs);
    if (jobs_ < 1) jobs_ = 1;
    if (const char* out = std::getenv("QV_JUDGE_OUT"); out != nullptr) out_ = out;
  }

  uint64_t seed() const { return seed_; }
  bool seedGiven() const { return seedGiven_; }
  int cases() const { return cases_; }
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
  int jobs_ = 1;
  std::string out_;
};

}  // namespace qvtest
