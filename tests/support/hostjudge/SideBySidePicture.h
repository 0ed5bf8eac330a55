// A picture for a person to look at when a judged case fails: one row a
// side, the model's side drawn as a plan (each page's outline, its mark's
// anchor where the model puts it, a line along the page's x axis and its
// number) beside each language's rendered side, written as a gray PNG.
#pragma once

#include <string>
#include <vector>

#include "support/hostjudge/PrintJudge.h"
#include "support/hostjudge/SheetModel.h"

namespace qvtest {

class SideBySidePicture {
 public:
  static bool Write(const ModelJob& model, const JudgeVerdict& verdict, const std::string& path);
};

}  // namespace qvtest
