// The main function of every GoogleTest program. Beside GoogleTest's own
// start it prints the seed the cases were shuffled with, so that a case that
// depends on what ran before it can be replayed in the same order; and where
// every judge must be present (support/shared/Judge.h) it fails a run in which any
// case was skipped.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/shared/Judge.h"

namespace {

class SeedPrinter : public ::testing::EmptyTestEventListener {
 public:
  explicit SeedPrinter(const char* program) : program_(program) {}

  void OnTestIterationStart(const ::testing::UnitTest& unit, int) override {
    if (!GTEST_FLAG_GET(shuffle)) return;
    std::printf("Shuffled with seed %d; the same order again: %s --gtest_shuffle --gtest_random_seed=%d\n",
                unit.random_seed(), program_, unit.random_seed());
    std::fflush(stdout);
  }

 private:
  const char* program_;
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  unit.listeners().Append(new SeedPrinter(argc > 0 ? argv[0] : "the test program"));
  const int result = RUN_ALL_TESTS();
  if (result == 0 && qvtest::JudgesRequired() && unit.skipped_test_count() > 0) {
    std::printf("%d test(s) skipped where every judge must be present (QV_REQUIRE_JUDGES):\n",
                unit.skipped_test_count());
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
      const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
      for (int t = 0; t < suite.total_test_count(); ++t) {
        const ::testing::TestInfo& info = *suite.GetTestInfo(t);
        if (info.should_run() && info.result()->Skipped())
          std::printf("  %s.%s\n", suite.name(), info.name());
      }
    }
    return 1;
  }
  return result;
}
