// The faults the settings judge finds on today's code that are still to be
// mended, each with what in a finding shows it. A generated sequence whose
// findings they all explain does not fail the run; a fixed row marked with
// one must still show it. A fault that is mended loses its entry here and
// the marks of its rows, which then guard the mend.
#pragma once

#include <string>
#include <vector>

#include "support/settingsjudge/SettingsChecks.h"

namespace qvtest {

struct SettingsKnownFault {
  std::string name;
  std::string what;
  bool (*explains)(const SettingsFinding& finding);
};

const std::vector<SettingsKnownFault>& SettingsKnownFaults();
// The known fault that explains the finding, or null.
const SettingsKnownFault* ExplainingFault(const SettingsFinding& finding);

}  // namespace qvtest
