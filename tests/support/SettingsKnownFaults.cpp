#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

std::vector<SettingsKnownFault> MakeFaults() {
  // None is known now: a fault found gets an entry here, with what in a
  // finding shows it, until it is mended.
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
