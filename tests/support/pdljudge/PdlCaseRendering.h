// A case of the in-process judge's format printed in one language and
// rendered, for tests that read the pages themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/shared/JobDriver.h"
#include "support/pdljudge/PdlCase.h"
#include "support/pdljudge/PdlCaseJudge.h"

namespace qvtest {

// The case's text parsed, printed as one job in `language` and rendered at
// `dpi` (named `name` among the rendered files); a text that does not
// parse or a print that does not give one job is a test failure and
// renders nothing.
inline RenderedJob RenderPdlCase(const std::string& text, PdlLanguage language, const std::string& name, int dpi) {
  PdlCase c;
  std::string why;
  if (!PdlCase::Parse(text, c, &why)) {
    ADD_FAILURE() << "the case does not parse: " << why;
    return {};
  }
  const std::vector<std::string> jobs = PdlCaseJudge::Print(c, language, nullptr, nullptr);
  if (jobs.size() != 1) {
    ADD_FAILURE() << "the case printed " << jobs.size() << " jobs, not one";
    return {};
  }
  return JobDriver(language).Render(jobs[0], name, dpi);
}

}  // namespace qvtest
