#include "support/settingsjudge/SettingsKnownFaults.h"

namespace qvtest {

namespace {

bool Ends(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<SettingsKnownFault> MakeFaults() {
  // A fault the judge finds is marked here, with its cause as far as it is
  // known, until its mend is in.
  return {
      // A booklet in the settings while two-sided printing is off (chosen
      // in the driver's own settings of an application's DEVMODE, or by the
      // configuration library, which sets no duplex with it): the Finishing
      // page shows the booklet "Off" and the DEVMODE one-sided, and the job
      // prints the booklet, turned and two-sided, on the booklet's own paper.
      {"booklet-without-duplex-printed-not-shown", "a booklet of the settings without duplex is printed but not shown",
       [](const SettingsFinding& f) {
         if (f.kind == "config-unseen")
           return f.subject == "printing/BookletPrintingChoice" && Has(f.detail, "the sheet shows \"Off\"");
         return f.kind == "job" && (Ends(f.subject, " duplex") || Ends(f.subject, " orientation") ||
                                    Ends(f.subject, " paper") || Ends(f.subject, " paper size")) &&
                Has(f.detail, "(the settings hold booklet ");
       }},
      // The compact codec, and a watermark (any, "None" too) the library
      // chose at the set-up: the printer's stored DEVMODE is no fixed
      // point, its settings come back shorter from both exports.
      {"library-watermark-compact-not-fixed", "the printer's DEVMODE after a library watermark does not convert to itself",
       [](const SettingsFinding& f) {
         return f.kind == "not-fixed" && f.codec == 1 && f.after.count("library") != 0 &&
                Has(f.detail, "printer after set-up") && Has(f.detail, "(private area)");
       }},
      // A watermark source other than the document's own (381 not 0) in the
      // driver's own settings: the Effects page shows the watermark, the
      // job draws none.
      // A paper named by a form name alone that DC_PAPERNAMES does not
      // offer, in a DEVMODE of the older size: DevQueryPrintEx lets it print.
      {"form-name-alone-not-refused", "a form not offered, named alone, is let through by DevQueryPrintEx",
       [](const SettingsFinding& f) {
         return f.kind == "form-name" && Has(f.detail, "by name alone, and DevQueryPrintEx lets it print");
       }},
      // Stapling chosen, then the forms assigned to trays change the paper:
      // the Finishing page shows stapling off and the top bin, the job
      // still staples into the stapler's bin.
      {"stapling-kept-after-forms", "stapling the sheets turn off after the forms change the paper is printed",
       [](const SettingsFinding& f) {
         if (f.kind != "job" || f.after.count("forms") == 0) return false;
         if (Ends(f.subject, " staple")) return Has(f.detail, "stapling is off, the job asks to staple");
         return Ends(f.subject, " output bin") && Has(f.detail, "\"Top Bin (Face-Down)\"") &&
                Has(f.detail, "OUTBIN=OPTIONALOUTBIN");
       }},
      {"watermark-of-another-source-not-printed", "a watermark of another source is shown but not printed",
       [](const SettingsFinding& f) {
         return f.kind == "job" && Ends(f.subject, " watermark") && f.after.count("private") != 0 &&
                Has(f.detail, "and the job's first side draws none");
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
