// QV_ASSERT: a check of what the code itself guarantees (never of input,
// which is answered with an error). In a debug build a false condition
// writes the condition and where it stands to the standard error and ends
// the process; with NDEBUG (the build that ships) the condition is not
// evaluated.
#pragma once

// Writes "<file>:<line>: assertion failed: <condition>" and aborts.
[[noreturn]] void RWAssertFailed(const char* condition, const char* file, int line);

#ifdef NDEBUG
#define QV_ASSERT(condition) ((void)0)
#else
#define QV_ASSERT(condition) ((condition) ? (void)0 : RWAssertFailed(#condition, __FILE__, __LINE__))
#endif
