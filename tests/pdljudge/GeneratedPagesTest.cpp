// Generated pages through the print path in process: cases made from the
// run's seed (support/PdlCaseGenerator.h), from QV_JUDGE_FROM on, are printed in PCL 5e, PCL XL and
// PostScript and judged (support/PdlCaseJudge.h), QV_JUDGE_JOBS of them at
// a time (support/JudgeRunSettings.h, the environment every judge program
// reads). A finding that no known fault explains (support/PdlKnownFaults.h)
// fails the run; its case is shrunk to the smallest that still fails the
// same way and reported as a fixed row ready to paste, and, where
// QV_JUDGE_OUT names a folder, written there with the sheets side by side;
// a case whose findings are all known faults goes under known/ there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/HostFaces.h"
#include "support/Judge.h"
#include "support/JudgeRandom.h"
#include "support/JudgeRunSettings.h"
#include "support/PclInterpreter.h"
#include "support/PdlCase.h"
#include "support/PdlCaseGenerator.h"
#include "support/PdlCaseJudge.h"
#include "support/PdlCaseShrinker.h"
#include "support/PdlJudgeReport.h"
#include "support/PdlKnownFaults.h"
#include "support/PostScriptInterpreter.h"

namespace {

using qvtest::PdlCase;
using qvtest::PdlFault;
using qvtest::PdlVerdict;

// The generated cases a run judges when QV_JUDGE_CASES does not say: what
// about 30 seconds of two cores judge in the sanitizer build.
constexpr int kCiCases = 20;
// The most smaller cases a shrink judges.
constexpr int kShrinkTrials = 60;

// What became of one case.
struct Outcome {
  std::string failure;                // the report of a case that failed
  std::map<std::string, int> known;  // the known faults it met
};

// Judges case `index` of the run: a report when a finding is unexplained,
// after shrinking the case; the files in the run's folder.
Outcome JudgeCase(const qvtest::JudgeRunSettings& run, int index, qvtest::PdlCaseJudge& judge) {
  Outcome outcome;
  const PdlCase c =
      qvtest::PdlCaseGenerator(qvtest::JudgeRandom::Derive(run.seed(), static_cast<uint64_t>(index))).Make();
  const PdlVerdict verdict = judge.Judge(c);
  for (const PdlFault& f : verdict.faults)
    if (const qvtest::PdlKnownFault* k = qvtest::KnownFaultOf(c, verdict, f)) ++outcome.known[k->name];
  const std::vector<PdlFault> faults = qvtest::UnexplainedFaults(c, verdict);
  const std::string name = "seed" + std::to_string(run.seed()) + "_case" + std::to_string(index);
  std::string why;
  if (faults.empty()) {
    if (!verdict.faults.empty() && !run.out().empty())
      qvtest::PdlJudgeReport::Write(run.out() + "/known", name, c, verdict, verdict.faults, &why);
    return outcome;
  }
  // The smallest case with a finding of the same language and kind as the
  // first. A case an interpreter did not finish is reported as it is: each
  // trial of a shrink could run the interpreter to its time limit.
  const PdlFault first = faults.front();
  const bool spun = std::any_of(faults.begin(), faults.end(), [](const PdlFault& f) { return f.kind == "time"; });
  qvtest::PdlCaseShrinker shrinker(
      [&](const PdlCase& smaller) {
        const PdlVerdict v = judge.Judge(smaller);
        for (const PdlFault& f : qvtest::UnexplainedFaults(smaller, v))
          if (f.language == first.language && f.kind == first.kind) return true;
        return false;
      },
      kShrinkTrials);
  const PdlCase shrunk = spun ? c : shrinker.Shrink(c);
  const PdlVerdict shrunkVerdict = spun ? verdict : judge.Judge(shrunk);
  const std::vector<PdlFault> shrunkFaults = spun ? faults : qvtest::UnexplainedFaults(shrunk, shrunkVerdict);
  std::string written;
  if (!run.out().empty()) {
    for (const std::string& path :
         qvtest::PdlJudgeReport::Write(run.out(), name, shrunk, shrunkVerdict, shrunkFaults, &why))
      written += "  " + path + "\n";
    if (written.empty()) written = "  (not written: " + why + ")\n";
  }
  outcome.failure = "case " + std::to_string(index) + " of seed " + std::to_string(run.seed()) +
                    " (QV_JUDGE_SEED=" + std::to_string(run.seed()) + "):\n" + qvtest::PdlJudgeReport::Faults(faults) +
                    "shrunk to:\n" + qvtest::PdlJudgeReport::Row(name, shrunk, shrunkFaults) +
                    (written.empty() ? "" : "written to:\n" + written);
  return outcome;
}

TEST(GeneratedPages, PrintAlikeInEveryLanguageAndAsAsked) {
  const qvtest::JudgeRunSettings run(kCiCases, 1);
  std::printf("in-process print judge: seed %llu%s, %d cases from case %d, %d at a time (the same cases again: "
              "QV_JUDGE_SEED=%llu QV_JUDGE_CASES=%d QV_JUDGE_FROM=%d)\n",
              static_cast<unsigned long long>(run.seed()), run.seedGiven() ? "" : " (the default seed)", run.cases(),
              run.from(), run.jobs(), static_cast<unsigned long long>(run.seed()), run.cases(), run.from());
  std::fflush(stdout);
  QV_NEED_JUDGE(!qvtest::PclInterpreter().empty(), qvtest::kNoInterpreter);
  QV_NEED_JUDGE(!qvtest::PostScriptInterpreter().empty(), qvtest::kNoPostScriptInterpreter);
  QV_NEED_JUDGE(!qvhost::HostFontFile("Arial").empty(), "the Liberation or DejaVu fonts are not installed");

  // Workers take the next case in turn; the print path prints one job at
  // a time, the interpreters and the judging run side by side.
  std::atomic<int> next{run.from()};
  std::mutex lock;
  std::vector<std::string> failures;
  std::map<std::string, int> known;
  const auto work = [&](int slot) {
    qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdljudge_" + std::to_string(getpid()) + "_" +
                               std::to_string(slot));
    for (int index = next++; index < run.from() + run.cases(); index = next++) {
      const Outcome outcome = JudgeCase(run, index, judge);
      std::lock_guard<std::mutex> hold(lock);
      for (const auto& [name, count] : outcome.known) known[name] += count;
      if (!outcome.failure.empty()) failures.push_back(outcome.failure);
    }
  };
  std::vector<std::thread> workers;
  for (int slot = 1; slot < run.jobs(); ++slot) workers.emplace_back(work, slot);
  work(0);
  for (std::thread& worker : workers) worker.join();

  for (const std::string& failure : failures) ADD_FAILURE() << failure;
  std::printf("in-process print judge: %zu of %d cases failed with seed %llu; known faults met:", failures.size(),
              run.cases(), static_cast<unsigned long long>(run.seed()));
  for (const auto& [name, count] : known) std::printf(" %s (%d)", name.c_str(), count);
  std::printf("\n");
}

}  // namespace
