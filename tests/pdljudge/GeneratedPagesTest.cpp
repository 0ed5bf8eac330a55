// Generated pages through the print path in process: cases made from the
// run's seed (support/pdljudge/PdlCaseGenerator.h), from QV_JUDGE_FROM on, are printed in PCL 5e, PCL XL and
// PostScript and judged (support/pdljudge/PdlCaseJudge.h), QV_JUDGE_JOBS of them at
// a time (support/shared/JudgeRunSettings.h, the environment every judge program
// reads). A finding that no known fault explains (support/pdljudge/PdlKnownFaults.h)
// fails the run; its case is shrunk to the smallest that still fails the
// same way and reported as a fixed row ready to paste, and, where
// QV_JUDGE_OUT names a folder, written there with the sheets side by side;
// a case whose findings are all known faults goes under known/ there.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/HostFaces.h"
#include "support/shared/Judge.h"
#include "support/shared/JudgeRandom.h"
#include "support/shared/JudgeRunSettings.h"
#include "support/shared/PclInterpreter.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseGenerator.h"
#include "support/pdljudge/PdlCaseJudge.h"
#include "support/pdljudge/PdlCaseShrinker.h"
#include "support/pdljudge/PdlJudgeReport.h"
#include "support/pdljudge/PdlKnownFaults.h"
#include "support/shared/PostScriptInterpreter.h"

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

// What a run drew: counts of the choices a case makes, and the raster
// operation codes drawn on shapes, two-colour images and deeper images.
struct Coverage {
  std::map<std::string, int> counts;
  std::array<std::bitset<256>, 3> codes;

  void Add(const PdlCase& c) {
    for (const qvtest::PdlDocument& document : c.documents) {
      ++counts["documents"];
      for (const qvtest::PdlPage& page : document.pages) {
        ++counts["pages"];
        if (page.nup > 0) ++counts["n-up pages"];
        if (page.nup > 0) ++counts["n-up turned " + std::to_string(page.turn)];
        if (page.landscape) ++counts["landscape pages"];
        if (page.a4) ++counts["A4 pages"];
        for (const qvtest::PdlItem& item : page.items) {
          static const char* const kKinds[] = {"rect", "ellipse", "polygon", "polyline", "image", "text", "curve"};
          ++counts[kKinds[static_cast<int>(item.kind)]];
          if (item.kind == qvtest::PdlItemKind::kText) {
            if (item.bold) ++counts["bold texts"];
            if (item.italic) ++counts["italic texts"];
            if (item.bold && item.italic) ++counts["bold italic texts"];
          }
          if (item.ropCode < 0) continue;
          ++counts["raster operations"];
          const size_t kind = item.kind != qvtest::PdlItemKind::kImage ? 0 : item.pixels.depth == 0 ? 1 : 2;
          codes[kind].set(static_cast<size_t>(item.ropCode & 0xFF));
        }
      }
    }
  }
  void Merge(const Coverage& other) {
    for (const auto& [name, count] : other.counts) counts[name] += count;
    for (size_t k = 0; k < codes.size(); ++k) codes[k] |= other.codes[k];
  }
  std::string Text() const {
    std::string text;
    for (const auto& [name, count] : counts) text += " " + name + " " + std::to_string(count) + ";";
    text += " raster operation codes drawn: shapes " + std::to_string(codes[0].count()) + "/256, two-colour images " +
            std::to_string(codes[1].count()) + "/256, deeper images " + std::to_string(codes[2].count()) + "/256";
    return text;
  }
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
                    " (this case alone: QV_JUDGE_SEED=" + std::to_string(run.seed()) +
                    " QV_JUDGE_FROM=" + std::to_string(index) + " QV_JUDGE_CASES=1):\n" + qvtest::PdlJudgeReport::Faults(faults) +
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
  Coverage covered;
  int done = 0;
  // Progress about every tenth of the run.
  const int step = std::max(1, run.cases() / 10);
  const auto work = [&](int slot) {
    qvtest::PdlCaseJudge judge(::testing::TempDir() + "pdljudge_" + std::to_string(getpid()) + "_" +
                               std::to_string(slot));
    for (int index = next++; index < run.from() + run.cases(); index = next++) {
      Coverage one;
      one.Add(qvtest::PdlCaseGenerator(qvtest::JudgeRandom::Derive(run.seed(), static_cast<uint64_t>(index))).Make());
      const Outcome outcome = JudgeCase(run, index, judge);
      std::lock_guard<std::mutex> hold(lock);
      covered.Merge(one);
      for (const auto& [name, count] : outcome.known) known[name] += count;
      if (!outcome.failure.empty()) failures.push_back(outcome.failure);
      if (++done % step == 0 || done == run.cases()) {
        std::printf("in-process print judge: %d of %d cases judged, %zu failed\n", done, run.cases(), failures.size());
        std::fflush(stdout);
      }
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
  std::printf("\nin-process print judge: seed %llu covered:%s\n", static_cast<unsigned long long>(run.seed()),
              covered.Text().c_str());
}

}  // namespace
