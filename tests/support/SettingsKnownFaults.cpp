#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

std::vector<SettingsKnownFault> MakeFaults() {
  return {
      // Found on seed 87111, not yet mended. The driver's defaults made
      // after a damaged printer DEVMODE (StoreConversionDefaults,
      // winnt40/GNT40DocumentProperties.cpp) run the configuration library's
      // update, which likely applies the library's CollationUnit=FALSE over
      // the Plurex unit the device sheet installed since: the DEVMODE is
      // written without DM_COLLATE, and taken again against the stored
      // options it gains it. Without the library's setting, or without the
      // device sheet's change, nothing shows.
      {"library-collation-over-installed-plurex",
       "with the configuration library's CollationUnit=FALSE at set-up and the Plurex unit then turned on on the device "
       "sheet, the driver's defaults after a damaged stored DEVMODE (CDM_DRIVER_DEFAULT) leave DM_COLLATE out and gain it "
       "when converted again",
       [](const SettingsFinding& f) {
         return f.kind == "not-fixed" && f.after.count("damaged") != 0 &&
                f.detail.find("CDM_DRIVER_DEFAULT") != std::string::npos &&
                f.detail.find("(dmFields) 63 became 191") != std::string::npos;
       }},
      // Found on seed 87222 (also on main), not yet looked into beyond
      // this: with forms assigned to trays and "Print Document On" a paper
      // a tray holds (Letter), a custom size typed on the Paper page shows
      // another value at once (216 for 100), and after OK the sheet opened
      // again shows the old one (279), with no word to the user. The rows
      // without "Print Document On" are refused with a message (the
      // custom-size rows with forms assigned); with it, the printed paper
      // is the target, which a tray holds, so the refusal likely never
      // comes and the custom size no tray holds is dropped in silence.
      {"custom-size-lost-with-fit-and-forms",
       "with forms assigned to trays and \"Print Document On\" set, a custom width or height typed shows another "
       "value at once and, OK'd, is lost without a word",
       [](const SettingsFinding& f) {
         // The page showed another value than the one typed, at once.
         return f.kind == "sheet-lost" && f.after.count("forms") != 0 &&
                (f.subject == "paper.custom-height" || f.subject == "paper.custom-width") && !f.typed.empty() &&
                f.detail.find("set to \"" + f.typed + "\"") == std::string::npos;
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
