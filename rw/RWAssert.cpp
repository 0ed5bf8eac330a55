/*
 * Reports a failed QV_ASSERT on the standard error stream, then ends the process.
 */
#include "rw/RWAssert.h"

#include <cstdio>
#include <cstdlib>

void RWAssertFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: assertion failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}
