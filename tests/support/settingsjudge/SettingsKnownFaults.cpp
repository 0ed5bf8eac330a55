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
      // The library's quick copy or stored job on a printer without a hard
      // disk (the sheets' rule takes either back to no retention): the job
      // asks the printer to hold it all the same.
      {"retention-without-disk-printed", "a quick copy or stored job without a hard disk is held by the job",
       [](const SettingsFinding& f) {
         return f.kind == "config-unseen" && f.subject == "printing/JobRetentionModeChoice" &&
                Has(f.detail, "the job's PJL says HOLD=") && Ends(f.detail, "not \"OFF\"");
       }},
      // The compact codec, and a watermark (any, "None" too) the library
      // chose at the set-up: the printer's stored DEVMODE is no fixed
      // point, its settings come back shorter from both exports.
      {"library-watermark-compact-not-fixed", "the printer's DEVMODE after a library watermark does not convert to itself",
       [](const SettingsFinding& f) {
         return f.kind == "not-fixed" && f.codec == 1 && f.after.count("library") != 0 &&
                Has(f.detail, "printer after set-up") && Has(f.detail, "(private area)");
       }},
      // The library's output bin "Left" beside an accessory text no
      // accessory has (another text, or a model name in other letter
      // case): the Configure page shows no accessory chosen, the settings
      // keep the printer's own second bin and the job prints it
      // (OUTBIN=LOWER), and the Destination page shows the top bin.
      {"unlisted-accessory-left-bin-not-shown", "the library's Left bin beside an unknown accessory is printed but not shown",
       [](const SettingsFinding& f) {
         if (f.kind == "config-unseen")
           return f.subject == "printing/OutputBin" && Has(f.detail, "=Left: the sheet shows \"Top Bin (Face-Down)\"");
         return f.kind == "job" && Ends(f.subject, " output bin") && f.after.count("library") != 0 &&
                Has(f.detail, "\"Top Bin (Face-Down)\"") && Has(f.detail, "OUTBIN=LOWER");
       }},
      // A watermark source other than the document's own (381 not 0) in the
      // driver's own settings: the Effects page shows the watermark, the
      // job draws none.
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
