#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

std::vector<SettingsKnownFault> MakeFaults() {
  // None at present: a fault the judge finds is marked here, with its
  // cause as far as it is known, until its mend is in.
  return {};
}

}  // namespace

const std::vector<SettingsKnownFault>& SettingsKnownFaults() {
  static const std::vector<SettingsKnownFault> faults = MakeFaults();
  return faults;
}

const SettingsKnownFault* ExplainingFault(const SettingsFinding& finding) {
  for (const SettingsKnownFault& fault : SettingsKnownFaults())
    if (fault.explains(finding)) return &fault;
  return nullptr;
}

}  // namespace qvtest
