// Replays one sequence for a person looking into a finding:
//
//   QV_SETTINGS_SEQUENCE='codec 1; app source=13' qv_settings_judge_tests --gtest_filter='Replay*'
//
// prints what the judge found, step by step. Without the variable it does
// nothing. With QV_SETTINGS_JOBS=PREFIX each job printed is written to
// PREFIX.STEP.LANGUAGE (the step counted from 1).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/settingsjudge/SettingsJudge.h"
#include "support/settingsjudge/SettingsKnownFaults.h"

namespace {
namespace replay {

using namespace qvtest;

TEST(Replay, TheSequenceOfTheEnvironment) {
  const char* text = std::getenv("QV_SETTINGS_SEQUENCE");
  if (text == nullptr || *text == '\0') return;
  SettingsSequence sequence;
  std::string why;
  ASSERT_TRUE(SettingsSequence::Parse(text, &sequence, &why)) << why;
  SettingsJudge judge;
  const SettingsVerdict verdict = judge.Judge(sequence);
  std::printf("ran %d of %zu steps: %s\n", verdict.stepsRun, sequence.steps.size(), verdict.resolved.c_str());
  if (!verdict.error.empty()) std::printf("error: %s\n", verdict.error.c_str());
  for (const SettingsFinding& f : verdict.findings) {
    const SettingsKnownFault* fault = ExplainingFault(f);
    std::printf("  %s%s\n", f.Text().c_str(), fault != nullptr ? ("  [known: " + fault->name + "]").c_str() : "");
  }
}

}  // namespace replay
}  // namespace
