#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

std::vector<SettingsKnownFault> MakeFaults() {
  return {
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
      {"watermark-angle-lost-after-damaged-store",
       "after the printer's stored DEVMODE was damaged (and replaced by the defaults), a watermark's angle changed "
       "with its arrows on the document sheet and OK'd shows its old value when the sheet opens again",
       [](const SettingsFinding& f) {
         return f.kind == "sheet-lost" && f.subject == "watermark.angle-arrows" && f.after.count("damaged") != 0;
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
