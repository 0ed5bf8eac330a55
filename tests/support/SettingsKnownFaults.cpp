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
      {"damaged-printer-devmode-after-device-sheet",
       "with the printer's stored DEVMODE damaged, the device sheet (OK or cancelled) leaves the printer's DEVMODE "
       "unsound (a zero driver version or device name, a private area of another size), which a conversion does "
       "not take back as it is",
       [](const SettingsFinding& f) {
         return f.after.count("damaged") != 0 && (f.kind == "invalid" || f.kind == "not-fixed") &&
                f.detail.find("printer after the device sheet") != std::string::npos;
       }},
      {"private-resolution-zero-not-printed",
       "a resolution of 0 written into the driver's own settings is kept, and the job then does not print "
       "(\"the resolution must be 1 to 9600 dots per inch\")",
       [](const SettingsFinding& f) {
         return f.kind == "job" && f.after.count("private") != 0 &&
                f.detail.find("the resolution must be") != std::string::npos;
       }},
      {"watermark-horizontal-lost",
       "after an application's DEVMODE with another paper, the watermark's horizontal setting set on the "
       "document sheet and OK'd shows unset when the sheet opens again",
       [](const SettingsFinding& f) { return f.kind == "sheet-lost" && f.subject == "watermark.horizontal"; }},
      {"custom-size-rules-not-in-devmode",
       "the sheets' paper rules are not applied to the DEVMODE: a paper a tray does not take (a custom size in Tray 2) "
       "or one that cannot be printed on both sides (a paper of the driver's own settings) keeps its tray or its "
       "duplex in the DEVMODE handed out and in the job, while the sheets take them away",
       [](const SettingsFinding& f) {
         return f.kind == "disagree" && (f.subject == "duplex" || f.subject == "source") &&
                (f.value == kCustomSize || f.after.count("private") != 0);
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
