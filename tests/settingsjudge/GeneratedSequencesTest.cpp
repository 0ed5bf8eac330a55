// The settings judge on generated sequences: QV_JUDGE_CASES sequences
// (CI's count by default) from QV_JUDGE_SEED, each judged after every step.
// A sequence fails only on a finding that no known fault explains; it is
// then shrunk and reported as a fixed row to paste into FixedRowsTest.cpp,
// and, with QV_JUDGE_OUT, written to that folder (a sequence whose findings
// known faults explain goes under known/). QV_JUDGE_SHARD=K/N judges the
// sequences whose number is K modulo N, so that scripts/judge.sh can run a
// seed's sequences in several processes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "support/JudgeRandom.h"
#include "support/JudgeRunSettings.h"
#include "support/SettingsGenerator.h"
#include "support/SettingsJudge.h"
#include "support/SettingsKnownFaults.h"
#include "support/SettingsShrinker.h"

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

TEST(GeneratedSequences, FindNothingTheKnownFaultsDoNotExplain) {
  const JudgeRunSettings run(kCiSequences);
  const Shard shard = ShardOfRun();
  std::printf("settings judge: %d sequences from seed %llu%s\n", run.cases(), static_cast<unsigned long long>(run.seed()),
              shard.count > 1 ? (" (shard " + std::to_string(shard.index) + "/" + std::to_string(shard.count) + ")").c_str() : "");
  SettingsJudge judge;
  std::map<std::string, int> known;  // sequences each known fault explained
  int failed = 0;
  for (int i = 0; i < run.cases(); ++i) {
    if (i % shard.count != shard.index) continue;
    const SettingsSequence sequence = GenerateSettingsSequence(JudgeRandom::Derive(run.seed(), static_cast<uint64_t>(i)));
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
}

}  // namespace generated_sequences
}  // namespace
