// The settings judge on generated sequences: QV_JUDGE_CASES sequences
// (CI's count by default) from QV_JUDGE_SEED, from the QV_JUDGE_FROM-th on,
// each judged after every step.
// A sequence fails only on a finding that no known fault explains; it is
// then shrunk and reported as a fixed row to paste into FixedRowsTest.cpp,
// and, with QV_JUDGE_OUT, written to that folder (a sequence whose findings
// known faults explain goes under known/). QV_JUDGE_SHARD=K/N judges the
// sequences whose number is K modulo N, so that scripts/judge.sh can run a
// seed's sequences in several processes. A run prints its progress and,
// at its end, what its sequences covered: the steps of each kind, the
// controls set (and those never set), the library features offered.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/shared/JudgeRandom.h"
#include "support/shared/JudgeRunSettings.h"
#include "support/settingsjudge/SettingsGenerator.h"
#include "support/settingsjudge/SettingsControls.h"
#include "support/settingsjudge/SettingsJudge.h"
#include "support/settingsjudge/SettingsKnownFaults.h"
#include "support/settingsjudge/SettingsLibraryFeatures.h"
#include "support/settingsjudge/SettingsShrinker.h"

namespace {
namespace generated_sequences {

using namespace qvtest;

// Sequences CI judges on each run (see docs/CI.md).
constexpr int kCiSequences = 20;
// Sequences judged while a failing one is shrunk, and the failing
// sequences of a run that are shrunk (those after them are reported as
// they are).
constexpr int kShrinkTries = 40;
constexpr int kShrunkFailures = 10;

struct Shard {
  int index = 0, count = 1;
};
Shard ShardOfRun() {
  Shard shard;
  if (const char* text = std::getenv("QV_JUDGE_SHARD"); text != nullptr) {
    int k = 0, n = 0;
    if (std::sscanf(text, "%d/%d", &k, &n) == 2 && n > 0 && k >= 0 && k < n) shard = {k, n};
  }
  return shard;
}

void Write(const std::string& folder, const std::string& name, const std::string& text) {
  if (folder.empty()) return;
  for (size_t slash = folder.find('/', 1); ; slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0755);
    if (slash == std::string::npos) break;
  }
  std::ofstream(folder + "/" + name) << text;
}

// What the sequences of a run drew.
class Coverage {
 public:
  void Add(const SettingsSequence& s) {
    ++sequences_;
    for (const SettingsStep& step : s.steps) {
      ++verbs_[step.verb];
      if ((step.verb == "doc" || step.verb == "device") && !step.words.empty()) ++controls_[step.words[0]];
      if (step.verb == "app")
        for (const std::string& w : step.words) ++fields_[w.substr(0, w.find('='))];
    }
    for (const LibraryFeature& f : s.library) ++features_[f.path];
  }
  void Print() const {
    std::string verbs;
    for (const auto& [verb, count] : verbs_) verbs += " " + verb + " " + std::to_string(count);
    std::printf("settings judge: covered %d sequences; steps:%s\n", sequences_, verbs.c_str());
    std::string fields;
    for (const auto& [field, count] : fields_) fields += " " + field + " " + std::to_string(count);
    std::printf("settings judge: application fields:%s\n", fields.c_str());
    std::vector<std::string> unset;
    for (const SettingsControl& c : SettingsControls())
      if (controls_.count(c.name) == 0) unset.push_back(c.name);
    std::printf("settings judge: %zu of %zu controls set%s", SettingsControls().size() - unset.size(),
                SettingsControls().size(), unset.empty() ? "\n" : "; never:");
    for (size_t i = 0; i < unset.size(); ++i) std::printf(" %s%s", unset[i].c_str(), i + 1 == unset.size() ? "\n" : "");
    size_t offered = 0;
    for (const LibraryFeatureKind& k : LibraryFeatureKinds()) offered += features_.count(k.path);
    std::printf("settings judge: %zu of %zu library features offered\n", offered, LibraryFeatureKinds().size());
  }

 private:
  int sequences_ = 0;
  std::map<std::string, int> verbs_, controls_, fields_, features_;
};

TEST(GeneratedSequences, FindNothingTheKnownFaultsDoNotExplain) {
  const JudgeRunSettings run(kCiSequences);
  const Shard shard = ShardOfRun();
  std::printf("settings judge: seed %llu%s, %d sequences from sequence %d%s (the same again: QV_JUDGE_SEED=%llu "
              "QV_JUDGE_CASES=%d QV_JUDGE_FROM=%d)\n",
              static_cast<unsigned long long>(run.seed()), run.seedGiven() ? "" : " (the default seed)", run.cases(),
              run.from(),
              shard.count > 1 ? (" (shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count) + ")").c_str() : "",
              static_cast<unsigned long long>(run.seed()), run.cases(), run.from());
  std::fflush(stdout);
  SettingsJudge judge;
  Coverage coverage;
  std::map<std::string, int> known;  // sequences each known fault explained
  int failed = 0, judged = 0;
  for (int i = run.from(); i < run.from() + run.cases(); ++i) {
    if (i % shard.count != shard.index) continue;
    const SettingsSequence sequence = GenerateSettingsSequence(JudgeRandom::Derive(run.seed(), static_cast<uint64_t>(i)));
    coverage.Add(sequence);
    if (++judged % 100 == 0) {
      std::printf("settings judge: %d sequences judged (up to %d), %d failed\n", judged, i, failed);
      std::fflush(stdout);
    }
    const SettingsVerdict verdict = judge.Judge(sequence);
    const std::string name = "seed" + std::to_string(run.seed()) + "-" + std::to_string(i);
    if (!verdict.error.empty()) {
      ADD_FAILURE() << name << ": the sequence could not run: " << verdict.error << "\n  " << verdict.resolved;
      ++failed;
      continue;
    }
    std::string report = "sequence " + name + ":\n  " + verdict.resolved + "\nfindings:\n";
    bool unexplained = false;
    std::set<std::string> faults;
    for (const SettingsFinding& f : verdict.findings) {
      const SettingsKnownFault* fault = ExplainingFault(f);
      report += "  " + f.Text() + (fault != nullptr ? "  [known: " + fault->name + "]" : "") + "\n";
      if (fault != nullptr) faults.insert(fault->name);
      unexplained = unexplained || fault == nullptr;
    }
    for (const std::string& f : faults) ++known[f];
    if (!unexplained) {
      if (!verdict.findings.empty()) Write(run.out().empty() ? "" : run.out() + "/known", name + ".txt", report);
      continue;
    }
    if (++failed > kShrunkFailures) {
      Write(run.out(), name + ".txt", report);
      ADD_FAILURE() << report;
      continue;
    }
    const auto counts = [](const SettingsFinding& f) { return ExplainingFault(f) == nullptr; };
    const SettingsShrinker::Signature signature = SettingsShrinker::SignatureOf(verdict.findings, counts);
    const SettingsSequence shrunk = SettingsShrinker::Shrink(
        sequence, verdict, signature, counts, [&](const SettingsSequence& s) { return judge.Judge(s); }, kShrinkTries);
    const SettingsVerdict again = judge.Judge(shrunk);
    report += "shrunk:\n  " + again.resolved + "\n";
    for (const SettingsFinding& f : again.findings) report += "  " + f.Text() + "\n";
    report += "as a fixed row:\n  " + SettingsShrinker::AsRow(name, shrunk, "") + "\n";
    Write(run.out(), name + ".txt", report);
    ADD_FAILURE() << report;
  }
  for (const auto& [fault, count] : known) std::printf("settings judge: known fault %s in %d sequences\n", fault.c_str(), count);
  std::printf("settings judge: %d sequences judged, %d failed\n", judged, failed);
  coverage.Print();
}

}  // namespace generated_sequences
}  // namespace
