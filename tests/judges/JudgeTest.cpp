// The judge helper and the test programs' main, as CI relies on them: a
// missing judge fails a test where judges are required and skips it
// elsewhere; a program in which a case was skipped fails where judges are
// required; every program prints the seed it shuffled its cases with.
// The program's own disabled cases are run in a child process of it.
#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/shared/Judge.h"

namespace {

// Sets QV_REQUIRE_JUDGES for the scope (unset for nullptr), as it was after.
class RequiredJudges {
 public:
  explicit RequiredJudges(const char* value) {
    if (const char* was = std::getenv("QV_REQUIRE_JUDGES")) {
      had_ = true;
      was_ = was;
    }
    if (value != nullptr) {
      setenv("QV_REQUIRE_JUDGES", value, 1);
    } else {
      unsetenv("QV_REQUIRE_JUDGES");
    }
  }
  ~RequiredJudges() {
    if (had_) {
      setenv("QV_REQUIRE_JUDGES", was_.c_str(), 1);
    } else {
      unsetenv("QV_REQUIRE_JUDGES");
    }
  }
  RequiredJudges(const RequiredJudges&) = delete;
  RequiredJudges& operator=(const RequiredJudges&) = delete;

 private:
  bool had_ = false;
  std::string was_;
};

struct ChildRun {
  int status = -1;  // the exit code, -1 when it did not exit
  std::string output;
};

// Runs this program again with the arguments given and QV_REQUIRE_JUDGES
// set as given; its exit code and what it printed.
ChildRun RunSelf(const std::string& arguments, const char* required) {
  RequiredJudges judges(required);
  const std::string command = "/proc/" + std::to_string(getpid()) + "/exe " + arguments + " 2>&1";
  ChildRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

const std::string kOnly = "--gtest_also_run_disabled_tests --gtest_brief=1 --gtest_filter=";

}  // namespace

TEST(JudgeTest, AFoundJudgeIsNeitherFailureNorSkip) {
  RequiredJudges judges("1");
  EXPECT_TRUE(qvtest::HaveJudge(true, "a judge"));
  EXPECT_FALSE(::testing::Test::IsSkipped());
}

TEST(JudgeTest, AMissingJudgeFailsWhereJudgesAreRequired) {
  for (const char* value : {"1", "yes"}) {
    RequiredJudges judges(value);
    EXPECT_TRUE(qvtest::JudgesRequired()) << value;
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(qvtest::HaveJudge(false, "the interpreter")),
                            "missing judge: the interpreter");
  }
}

TEST(JudgeTest, AMissingJudgeSkipsTheTestElsewhere) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "0"}) {
    RequiredJudges judges(value);
    EXPECT_FALSE(qvtest::JudgesRequired()) << (value == nullptr ? "unset" : value);
  }
  // The skip is seen in a child, so that this case itself still runs.
  EXPECT_EXIT(
      {
        unsetenv("QV_REQUIRE_JUDGES");
        const bool found = qvtest::HaveJudge(false, "the interpreter");
        std::exit(!found && ::testing::Test::IsSkipped() && !::testing::Test::HasFailure() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Run only by the cases below, in a child of this program.
TEST(JudgeTest, DISABLED_NeedsAJudgeNoMachineHas) {
  QV_NEED_JUDGE(false, "a judge no machine has");
  ADD_FAILURE() << "went on without its judge";
}

TEST(JudgeTest, DISABLED_SkipsOfItsOwn) { GTEST_SKIP() << "skipped without asking for a judge"; }

TEST(JudgeTest, ARunWithAMissingJudgeFailsOnlyWhereJudgesAreRequired) {
  const std::string only = kOnly + "JudgeTest.DISABLED_NeedsAJudgeNoMachineHas";
  const ChildRun required = RunSelf(only, "1");
  EXPECT_EQ(required.status, 1) << required.output;
  EXPECT_NE(required.output.find("missing judge: a judge no machine has"), std::string::npos) << required.output;
  EXPECT_EQ(required.output.find("went on without its judge"), std::string::npos) << required.output;
  const ChildRun elsewhere = RunSelf(only, "0");
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
  EXPECT_EQ(elsewhere.output.find("went on without its judge"), std::string::npos) << elsewhere.output;
}

TEST(JudgeTest, ASkippedCaseFailsTheProgramWhereJudgesAreRequired) {
  const std::string only = kOnly + "JudgeTest.DISABLED_SkipsOfItsOwn";
  const ChildRun required = RunSelf(only, "1");
  EXPECT_EQ(required.status, 1) << required.output;
  EXPECT_NE(required.output.find("skipped where every judge must be present"), std::string::npos) << required.output;
  EXPECT_NE(required.output.find("  JudgeTest.DISABLED_SkipsOfItsOwn"), std::string::npos) << required.output;
  const ChildRun elsewhere = RunSelf(only, nullptr);
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.output;
}

TEST(JudgeTest, TheProgramPrintsTheSeedItShuffledWith) {
  const std::string only = kOnly + "JudgeTest.AFoundJudgeIsNeitherFailureNorSkip --gtest_shuffle ";
  for (const char* seed : {"4242", "17"}) {
    const ChildRun run = RunSelf(only + "--gtest_random_seed=" + seed, nullptr);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(std::string("Shuffled with seed ") + seed + ";"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("--gtest_shuffle --gtest_random_seed=") + seed), std::string::npos)
        << run.output;
  }
}
