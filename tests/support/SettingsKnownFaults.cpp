#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

// DMPAPER_USER, a custom size.
constexpr int kCustomSize = 256;
// The bin list while forms are assigned to trays.
constexpr const char* kFormSourceOnly = "DC_BINS: 15";
// DMBIN_FORMSOURCE.
constexpr int kFormSource = 15;

std::vector<SettingsKnownFault> MakeFaults() {
  return {
      {"compact-codec-settings-lost",
       "with the compact codec, the extension registry group (368) the module stores does not read back, so the "
       "document settings are rebuilt from the model's defaults: what the sheets, the configuration library and "
       "the installed options set is lost",
       [](const SettingsFinding& f) {
         return f.codec == 1 && (f.kind == "sheet-lost" || f.kind == "config-ignored" || f.kind == "lock-dropped" ||
                                 f.kind == "config-not-exported" || f.kind == "disagree" || f.kind == "offered-refused" ||
                                 f.kind == "job" ||
                                 (f.kind == "unoffered-kept" && f.subject == "dmDefaultSource" && f.value == kFormSource) ||
                                 (f.kind == "offered-replaced" && f.after.count("forms") != 0));
       }},
      {"form-source-not-followed",
       "with forms assigned to trays DC_BINS offers the form source alone, but the document sheet's OK hands out "
       "Auto Select (7), which DevQueryPrintEx refuses as a tray not installed",
       [](const SettingsFinding& f) {
         return ((f.kind == "unoffered-kept" || f.kind == "unoffered-accepted") && f.subject == "dmDefaultSource" &&
                 f.offered == kFormSourceOnly) ||
                (f.after.count("forms") != 0 && f.kind == "sheet-lost") ||
                (f.kind == "offered-replaced" && f.subject == "dmDefaultSource" && f.value == kFormSource);
       }},
      {"fields-unsteady-with-assigned-forms",
       "with forms assigned to trays, the printer's DEVMODE carries DM_FORMNAME, DrvConvertDevMode takes it away (or "
       "adds DM_PAPERSIZE) and DrvDocumentProperties puts it back: converted again, the DEVMODE is not the same",
       [](const SettingsFinding& f) {
         return f.kind == "not-fixed" && f.after.count("forms") != 0 &&
                (f.detail.find("byte 74 (dmFields)") != std::string::npos ||
                 f.detail.find("byte 72 (dmFields)") != std::string::npos);
       }},
      {"custom-size-with-assigned-forms",
       "with forms assigned to trays DC_PAPERS offers the custom size, but an application's DEVMODE asking for it "
       "(dmPaperSize 256, its width and length as the DEVMODE handed out had them) is handed back with an assigned form",
       [](const SettingsFinding& f) {
         return f.kind == "offered-replaced" && f.subject == "dmPaperSize" && f.value == kCustomSize &&
                f.after.count("forms") != 0;
       }},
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
