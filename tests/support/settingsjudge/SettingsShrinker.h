// Makes a failing sequence of the settings judge small: drops the steps
// after the one that failed, then each other step, the library's features,
// the words of applications' steps and the compact codec, while a finding
// of the same kind about the same subject remains, within a budget of
// judged tries; and writes the result as a fixed row to paste into the
// judge's table.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>

#include "support/settingsjudge/SettingsJudge.h"

namespace qvtest {

class SettingsShrinker {
 public:
  using Judging = std::function<SettingsVerdict(const SettingsSequence&)>;
  using Signature = std::set<std::pair<std::string, std::string>>;

  // (kind, subject) of the findings that `counts` accepts.
  static Signature SignatureOf(const std::vector<SettingsFinding>& findings,
                               const std::function<bool(const SettingsFinding&)>& counts);
  // The smallest sequence found whose verdict still has a finding of the
  // signature that `counts` accepts; `tries` bounds the sequences judged.
  static SettingsSequence Shrink(const SettingsSequence& failing, const SettingsVerdict& verdict, const Signature& signature,
                                 const std::function<bool(const SettingsFinding&)>& counts, const Judging& judge,
                                 int tries);
  // The sequence as a row of the judge's table of fixed rows.
  static std::string AsRow(const std::string& name, const SettingsSequence& s, const std::string& mark);
};

}  // namespace qvtest
