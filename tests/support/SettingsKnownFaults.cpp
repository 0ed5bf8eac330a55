#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

// DMPAPER_USER, a custom size.
constexpr int kCustomSize = 256;

std::vector<SettingsKnownFault> MakeFaults() {
  return {
      {"saved-custom-paper-not-in-a-tray",
       "with papers assigned to trays, a custom paper the user saves on the document sheet (a form no tray holds, "
       "so neither the Paper page nor DC_PAPERS offers it) is chosen and then replaced by the first assigned paper "
       "without a word: the custom paper dialog opened again shows the assigned paper's size",
       [](const SettingsFinding& f) {
         return f.kind == "sheet-lost" && f.after.count("forms") != 0 &&
                (f.subject == "paper.custom-width" || f.subject == "paper.custom-height");
       }},
      {"custom-size-rules-not-in-devmode",
       "the sheets' paper rules are not applied to the DEVMODE: a paper a tray does not take (a custom size in Tray 2) "
       "or one that cannot be printed on both sides (a paper of the driver's own settings) keeps its tray or its "
       "duplex in the DEVMODE handed out and in the job, while the sheets take them away",
       [](const SettingsFinding& f) {
         return f.kind == "disagree" && (f.subject == "duplex" || f.subject == "source") &&
                (f.value == kCustomSize || f.after.count("private") != 0);
       }},
      // Found on seed 85505 (both also on main), not yet looked into.
      {"envelope-feeder-paper-not-in-devmode",
       "with the envelope feeder installed, an application's DEVMODE asking for it (offered in DC_BINS) keeps it, "
       "while the Paper page shows Tray 1 (no paper of the sample printer fits the feeder): perhaps the sheets' "
       "paper rules not applied to the DEVMODE, as custom-size-rules-not-in-devmode",
       [](const SettingsFinding& f) {
         return f.kind == "disagree" && f.subject == "source" &&
                f.detail.find("source is \"Envelope Feeder\"") != std::string::npos;
       }},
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
