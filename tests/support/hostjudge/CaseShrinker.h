// Makes a failing case of the print judge small: drops job options, pages
// and page items one at a time (pages and items first in halves) while the
// same fault remains (a finding of the same kind in the same languages),
// within a budget of judged tries, and writes the result as a fixed row to
// paste into the judge's table.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "support/hostjudge/PrintJudge.h"

namespace qvtest {

class CaseShrinker {
 public:
  using Judging = std::function<JudgeVerdict(const JudgeCase&)>;

  // The kind of a finding ("sides", "place", "ink", ...), for telling
  // whether a smaller case fails the same way.
  static std::string KindOf(const JudgeFinding& finding);
  static std::set<std::pair<std::string, std::string>> Signature(const JudgeVerdict& verdict);

  // The smallest case found that still fails as `verdict` says `failing`
  // does; `tries` bounds the cases judged.
  static JudgeCase Shrink(const JudgeCase& failing, const JudgeVerdict& verdict, const Judging& judge, int tries);

  // The case as a row of the judge's table of fixed cases.
  static std::string AsRow(const JudgeCase& c, const std::string& sides);
};

}  // namespace qvtest
