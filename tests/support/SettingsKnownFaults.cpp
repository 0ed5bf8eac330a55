#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

// DMPAPER_USER, a custom size.
constexpr int kCustomSize = 256;

std::vector<SettingsKnownFault> MakeFaults() {
  return {
      {"damaged-settings-replace-choices",
       "with a setting of the printer's stored settings changed (the stream packed again, so it reads back), an "
       "application's choice from what is offered (a resolution of DC_ENUMRESOLUTIONS) is replaced in the DEVMODE "
       "handed out, and the property sheets may not open",
       [](const SettingsFinding& f) {
         return f.after.count("damaged") != 0 && (f.kind == "invalid" || f.kind == "not-fixed" || f.kind == "unoffered-kept" ||
                                                  f.kind == "offered-replaced" || f.kind == "offered-refused" ||
                                                  (f.kind == "disagree" && f.subject == "sheets"));
       }},
      {"saved-custom-paper-not-in-a-tray",
       "with papers assigned to trays, a custom paper the user saves on the document sheet (a form no tray holds, "
       "so neither the Paper page nor DC_PAPERS offers it) is chosen and then replaced by the first assigned paper "
       "without a word: the custom paper dialog opened again shows the assigned paper's size",
       [](const SettingsFinding& f) {
         return f.kind == "sheet-lost" && f.after.count("forms") != 0 &&
                (f.subject == "paper.custom-width" || f.subject == "paper.custom-height");
       }},
      {"unoffered-paper-accepted",
       "DevQueryPrintEx lets an application's DEVMODE print with a paper DC_PAPERS does not offer (dmPaperSize 4 or 11 "
       "on the sample printer)",
       [](const SettingsFinding& f) { return f.kind == "unoffered-accepted" && f.subject == "dmPaperSize"; }},
      {"custom-size-rules-not-in-devmode",
       "for a custom paper size the sheets take two-sided printing away and feed the paper from Tray 1, while the "
       "DEVMODE keeps its duplex and its tray, and the job prints them",
       [](const SettingsFinding& f) {
         return f.kind == "disagree" && (f.subject == "duplex" || f.subject == "source") && f.value == kCustomSize;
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
