/*
 * Tests QV_ASSERT. A debug build dies on a false condition, printing file, line and condition, and
 * dies on a decrement of an all-ones holder count. An NDEBUG build does not evaluate the condition
 * at all.
 */
#include "rw/RWAssert.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "rw/RWCollectable.h"

namespace {

RWModuleLock g_lock;

// Counts its calls, so the test can tell whether the asserted expression ran.
[[maybe_unused]] int Evaluated(int& count) { return ++count; }

}  // namespace

#ifndef NDEBUG
TEST(RWAssertDeathTest, AFalseConditionSaysWhatAndWhereAndEndsTheProcess) {
  EXPECT_DEATH(QV_ASSERT(1 + 1 == 3), "RWAssertTest.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3");
}

TEST(RWAssertDeathTest, LettingGoOfAnObjectNobodyHoldsIsCaught) {
  uint32_t holders = 0xFFFFFFFFu;  // nobody holds it
  EXPECT_DEATH(RWCountedRefDecrement(holders, g_lock), "assertion failed");
}
#endif

TEST(RWAssertTest, ATrueConditionPassesAndTheBuildThatShipsDoesNotEvaluateIt) {
  int count = 0;
  QV_ASSERT(Evaluated(count) == 1);
#ifdef NDEBUG
  EXPECT_EQ(count, 0);
#else
  EXPECT_EQ(count, 1);
#endif
  uint32_t holders = 0xFFFFFFFFu;
  RWCountedRefIncrement(holders, g_lock);
  EXPECT_EQ(RWCountedRefDecrement(holders, g_lock), 0u) << "the last holder lets go";
}
