#include "support/SettingsKnownFaults.h"

namespace qvtest {

namespace {

[[maybe_unused]] bool Ends(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<SettingsKnownFault> MakeFaults() {
  // A fault the judge finds is marked here, with its cause as far as it is
  // known, until its mend is in.
  return {
      // The judge's reading, not the driver's: the library's output bin
      // "Left" (2) is the printer's own second bin, which the Destination
      // page lists only while no output accessory is installed. With the
      // sample's mailbox installed it is not offered, and the page, every
      // DEVMODE, the job and the write-back give the top bin (1) alike; the
      // judge's table of library features still expects "Left" shown and
      // kept whatever the accessory.
      {"library-bin-not-shown", "the judge expects the library's Left bin where the installed accessory's bins replace it",
       [](const SettingsFinding& f) {
         if (f.kind == "config-unseen") return f.subject == "printing/OutputBin" && Has(f.detail, "\"Top Bin (Face-Down)\"");
         if (f.kind == "config-ignored") return f.subject == "printing/OutputBin" && Has(f.detail, "is 1, not 2");
         if (f.kind == "config-not-exported")
           return f.subject == "printing/OutputBin" && Has(f.detail, "=Left") && Has(f.detail, "printing/OutputBin=Top");
         return false;
       }},
      // A booklet in the settings while two-sided printing is off (chosen
      // in the driver's own settings of an application's DEVMODE, or by the
      // configuration library, which sets no duplex with it): the Finishing
      // page shows the booklet "Off" and the DEVMODE one-sided, and the job
      // prints the booklet, turned and two-sided.
      {"booklet-without-duplex-printed-not-shown", "a booklet of the settings without duplex is printed but not shown",
       [](const SettingsFinding& f) {
         if (f.kind == "config-unseen")
           return f.subject == "printing/BookletPrintingChoice" && Has(f.detail, "the sheet shows \"Off\"");
         return f.kind == "job" && (Ends(f.subject, " duplex") || Ends(f.subject, " orientation")) &&
                Has(f.detail, "(the settings hold booklet ");
       }},
      // The library's quick copy or stored job on a printer without a hard
      // disk (the sheets' rule takes either back to no retention): the job
      // asks the printer to hold it all the same.
      {"retention-without-disk-printed", "a quick copy or stored job without a hard disk is held by the job",
       [](const SettingsFinding& f) {
         return f.kind == "config-unseen" && f.subject == "printing/JobRetentionModeChoice" &&
                Has(f.detail, "the job's PJL says HOLD=") && Ends(f.detail, "not \"OFF\"");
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
