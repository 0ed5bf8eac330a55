#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

std::vector<SettingsKnownFault> MakeFaults() {
  return {
      // Found on seed 85505 (also on main), not yet looked into.
      {"private-unknown-paper-fit-lost",
       "with a paper the printer does not have in the driver's own settings (paper id 300), \"Print Document On\" "
       "cleared on the Effects page and OK'd shows set when the sheet opens again",
       [](const SettingsFinding& f) {
         return f.kind == "sheet-lost" && f.subject == "effects.print-document-on" && f.after.count("private") != 0;
       }},
      // Found on seed 85606 (also on main), not yet looked into.
      {"duplex-kept-after-duplex-unit-removed",
       "a document DEVMODE that asks for duplex (the document sheet's OK with the booklet off), after the duplex unit "
       "is taken away on the device sheet, still asks for it, and the job prints one side",
       [](const SettingsFinding& f) {
         return f.kind == "job" && f.subject.find(" duplex") != std::string::npos &&
                f.detail.find("the job's first side for 0") != std::string::npos;
       }},
  };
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
