// What a test does when an independent program that judges our output (the
// PCL interpreter, Ghostscript, Python with fontTools or PIL, the system
// fonts a test prints with) cannot be found. On a developer's machine the
// test is skipped, saying what is missing; where every judge must be there
// (QV_REQUIRE_JUDGES set to anything but 0, as scripts/test.sh does under CI)
// it fails with the same message, so an unjudged run can never pass.
//
// Every test that needs a judge asks through QV_NEED_JUDGE (in a function
// returning void) or HaveJudge (anywhere else).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace qvtest {

// True when a missing judge is a failure rather than a skip.
inline bool JudgesRequired() {
  const char* required = std::getenv("QV_REQUIRE_JUDGES");
  return required != nullptr && *required != '\0' && std::strcmp(required, "0") != 0;
}

// True when the judge was found. Otherwise the current test fails (judges
// required) or is marked skipped, with "missing judge: <what>"; the caller
// returns without judging.
inline bool HaveJudge(bool found, const std::string& what) {
  if (found) return true;
  if (JudgesRequired()) {
    ADD_FAILURE() << "missing judge: " << what << " (QV_REQUIRE_JUDGES is set: every judge must be present)";
  } else {
    [&what] { GTEST_SKIP() << "missing judge: " << what; }();
  }
  return false;
}

}  // namespace qvtest

// Returns from the enclosing void function (a test body, a fixture's SetUp)
// when the judge was not found, after failing or skipping the test.
#define QV_NEED_JUDGE(found, what)                          \
  if (::qvtest::HaveJudge(static_cast<bool>(found), (what))) { \
  } else                                                       \
    return
